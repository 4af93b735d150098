// Off-screen rendering: draw order, colour, flips, explicit sizes, rotation, lines, letterboxing,
// sprite files and screenshots. The fixture sees 20 x 10 world units at 10 pixels per unit.
#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "RenderTestUtil.h"
#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SvgSized.h"

using namespace eng;
using namespace rtest;

// Adds nothing to OffscreenTest. The empty subclass gives the tests below a suite name of their
// own and the same fresh fixture each.
class RenderTest : public OffscreenTest {};

// Both boxes cover the same 4 x 4 units, so the pixel at the origin shows whichever was drawn
// last.
TEST_F(RenderTest, DrawOrderFollowsLayerThenOrderThenCreation) {
    struct Case {
        const char* name;
        const char* layerA;
        int orderA;
        const char* layerB;
        int orderB;
        bool aOnTop;  // A is created first
    };
    // B is created later, so creation order alone would put it in front. The rows that expect A on
    // top therefore show that layer or order outranks creation. In the Character_Layer row A has
    // the higher order (0 against -10) and still loses, so the layer is compared before the order.
    const Case cases[] = {
        {"higher order in front", "Default", 5, "Default", 1, true},
        {"lower order behind even when created later", "Default", 0, "Default", -3, true},
        {"equal orders: later created in front", "Default", 2, "Default", 2, false},
        {"later layer beats a higher order", "Drag_Layer", -50, "Default", 100, true},
        {"character layer between default and drag", "Character_Layer", 0, "Drag_Layer", -10, false},
        {"unknown layer ranks as Default", "Nope", 3, "Default", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = box("A", {0, 0}, {4, 4}, {1, 0, 0, 1}, c.layerA, c.orderA);
        auto* b = box("B", {0, 0}, {4, 4}, {0, 0, 1, 1}, c.layerB, c.orderB);
        Graphics::renderFrame();
        EXPECT_TRUE(near(at({0, 0}), c.aOnTop ? kRed : kBlue));
        GameObject::destroy(&a->gameObject());
        GameObject::destroy(&b->gameObject());
        // The pair has to be gone before the next case: a box left over at the origin, say on
        // Drag_Layer, could cover the pixel that case reads.
        engine.flushDestroyed();
    }
}

// The two red boxes have order 5 and would cover the green one if they were drawn, so green at
// their places shows they were skipped. One is switched off itself, the other only through its
// inactive parent. Neither reports bounds, while the box that is drawn does.
TEST_F(RenderTest, OnlyEnabledRenderersOnActiveObjectsAreDrawn) {
    auto* under = box("Under", {0, 0}, {6, 6}, {0, 1, 0, 1});
    auto* disabled = box("Disabled", {-2, 0}, {1, 1}, {1, 0, 0, 1}, "Default", 5);
    disabled->setEnabled(false);
    auto* parent = GameObject::create("Parent");
    parent->setActive(false);
    auto* hidden = box("Hidden", {2, 0}, {1, 1}, {1, 0, 0, 1}, "Default", 5);
    hidden->transform().setParent(&parent->transform());
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({-2, 0}), kGreen));
    EXPECT_TRUE(near(at({2, 0}), kGreen));
    EXPECT_TRUE(near(at({8, 4}), kGrey)) << "background colour of the camera";
    EXPECT_TRUE(disabled->bounds().empty);
    EXPECT_TRUE(hidden->bounds().empty);
    EXPECT_FALSE(under->bounds().empty);
}

// Half-transparent blue over opaque red gives 255 x 0.5 = 128 in both channels, and the pixel
// itself stays opaque. The green box has alpha 0, so the pixel under it must read the same as the
// one beside it.
TEST_F(RenderTest, AlphaBlendsOverWhatIsBehind) {
    box("Under", {0, 0}, {4, 4}, {1, 0, 0, 1});
    box("Over", {0, 0}, {4, 4}, {0, 0, 1, 0.5f}, "Default", 1);
    box("Invisible", {-1, 0}, {1, 1}, {0, 1, 0, 0}, "Default", 2);
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({1, 0}), {128, 0, 128, 255}));
    EXPECT_TRUE(near(at({-1, 0}), {128, 0, 128, 255}));
}

// With the pivot in the middle the 4-unit picture spans -2 to 2 and a flip only swaps its halves.
// The pivot is then moved to the edge, where a flip about the pivot and a flip about the picture's
// centre give different results.
TEST_F(RenderTest, FlipsMirrorThePictureAboutThePivot) {
    writeContent("sprites/halves.svg", halvesSvg());
    writeContent("sprites/halves.json", R"({"pixelsPerUnit": 2.5})");  // 10 px -> 4 units
    auto s = Assets::get<Sprite>("halves");
    ASSERT_TRUE(s);
    auto* g = GameObject::create("Flag");
    auto* r = g->addComponent<SpriteRenderer>();
    r->sprite = s;
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({-1, 0}), kRed));
    EXPECT_TRUE(near(at({1, 0}), kBlue));
    r->flipX = true;
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({-1, 0}), kBlue));
    EXPECT_TRUE(near(at({1, 0}), kRed));

    // Pivot at the left edge: flipped, the picture extends to the left of the object.
    s->setPivot({0, 0.5f});
    // The renderer shares the sprite, so the new pivot applies without assigning it again.
    // Unflipped, the picture now spans 0 to 4 with red at 0 to 2. Flipped, it spans -4 to 0 with
    // red still next to the pivot, at -2 to 0, and blue at -4 to -2.
    r->flipX = false;
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({1, 0}), kRed));
    EXPECT_TRUE(near(at({-1, 0}), kGrey));
    r->flipX = true;
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({-1, 0}), kRed));
    EXPECT_TRUE(near(at({-3, 0}), kBlue));
    EXPECT_TRUE(near(at({1, 0}), kGrey));
    Bounds2D b = r->bounds();
    EXPECT_NEAR(b.min.x, -4, 1e-4);
    EXPECT_NEAR(b.max.x, 0, 1e-4);
}

// Picture rows run downwards and world y runs upwards, so the unflipped half checks that the top
// of the file lands at positive y before the flip is tried.
TEST_F(RenderTest, FlipYMirrorsVertically) {
    writeContent("sprites/updown.svg", halvesSvg(true));  // top red, bottom blue in picture space
    writeContent("sprites/updown.json", R"({"pixelsPerUnit": 2.5})");
    auto* r = GameObject::create("Flag")->addComponent<SpriteRenderer>();
    r->sprite = Assets::get<Sprite>("updown");
    ASSERT_TRUE(r->sprite);
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({0, 1}), kRed));
    EXPECT_TRUE(near(at({0, -1}), kBlue));
    r->flipY = true;
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({0, 1}), kBlue));
    EXPECT_TRUE(near(at({0, -1}), kRed));
}

// In the sliced and tiled modes the renderer's size field sets the extent drawn: 6 x 2 about the
// origin covers x -3 to 3 and y -1 to 1, so y 1.5 is already background. The bounds follow the
// same size.
TEST_F(RenderTest, ExplicitSizeForSlicedAndTiled) {
    auto* r = box("Bar", {0, 0}, {1, 1}, {1, 0, 0, 1});
    r->drawMode = SpriteDrawMode::Sliced;
    r->size = {6, 2};
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({-2.5f, 0.5f}), kRed));
    EXPECT_TRUE(near(at({2.5f, -0.5f}), kRed));
    EXPECT_TRUE(near(at({0, 1.5f}), kGrey));
    Bounds2D b = r->bounds();
    EXPECT_NEAR(b.size().x, 6, 1e-4);
    EXPECT_NEAR(b.size().y, 2, 1e-4);

    // An empty level: nothing at all, whatever the width.
    r->size = {6, 0};
    // The height alone is zero here, so a width of 6 must not leave even a thin line of pixels
    // behind.
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({0, 0}), kGrey));
    EXPECT_TRUE(near(at({2, 0}), kGrey));

    // Tiled: the two-colour picture repeats every 4 units from the lower-left corner.
    writeContent("sprites/halves.svg", halvesSvg());
    writeContent("sprites/halves.json", R"({"pixelsPerUnit": 2.5, "pivot": [0, 0]})");
    auto* t = GameObject::create("Tiles")->addComponent<SpriteRenderer>();
    t->transform().setPosition({-8, -4});
    t->sprite = Assets::get<Sprite>("halves");
    t->drawMode = SpriteDrawMode::Tiled;
    // With the pivot at the lower left the area runs from x -8 to 2. Each 4-unit tile is 2 units
    // red then 2 blue: red from -8, blue from -6, red from -4, blue from -2. The third tile has
    // only 2 units left, 0 to 2, and shows its red half there. At 2.5 the area has ended.
    t->size = {10, 4};
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({-7, -2}), kRed));
    EXPECT_TRUE(near(at({-5, -2}), kBlue));
    EXPECT_TRUE(near(at({-3, -2}), kRed));
    EXPECT_TRUE(near(at({-1, -2}), kBlue));
    EXPECT_TRUE(near(at({1.5f, -2}), kRed)) << "the cut last tile keeps its left part";
    EXPECT_TRUE(near(at({2.5f, -2}), kGrey));
}

// Tells a sliced picture from a merely stretched one by sampling just inside and just outside the
// frame's expected inner edge.
TEST_F(RenderTest, SlicedKeepsBordersAtTheirSize) {
    // 20 x 20 px picture: 5 px green frame around a blue centre; border 5 px on every side.
    writeContent("sprites/frame.svg",
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
                 "<rect width=\"20\" height=\"20\" fill=\"#00ff00\"/>"
                 "<rect x=\"5\" y=\"5\" width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>");
    writeContent("sprites/frame.json", R"({"pixelsPerUnit": 10, "border": [5, 5, 5, 5]})");
    auto* r = GameObject::create("Panel")->addComponent<SpriteRenderer>();
    r->sprite = Assets::get<Sprite>("frame");
    ASSERT_TRUE(r->sprite);
    r->drawMode = SpriteDrawMode::Sliced;
    r->size = {16, 8};  // border 0.5 units = 5 px on screen
    // The panel spans x -8 to 8, so -7.8 is 0.2 units in (frame) and -7.2 is 0.8 units in
    // (centre). Stretched as a whole, the frame would be 16 x 5 / 20 = 4 units wide at the sides
    // and -7.2 would be green.
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({-7.8f, 0}), kGreen));
    EXPECT_TRUE(near(at({-7.2f, 0}), kBlue));
    EXPECT_TRUE(near(at({0, 3.8f}), kGreen));
    EXPECT_TRUE(near(at({0, 3.2f}), kBlue));
    EXPECT_TRUE(near(at({7.2f, -3.2f}), kBlue));
}

// Checks pixels and bounds together for a turn, then a turn with uneven scale, then a scaled
// parent. The steps reuse one stick, so each starts from the transform the step before left.
TEST_F(RenderTest, RotationAndScaleComeFromTheTransform) {
    auto* r = box("Stick", {0, 0}, {6, 1}, {1, 0, 0, 1});
    r->transform().setEulerAngles({0, 0, 90});
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({0, 2.5f}), kRed));
    EXPECT_TRUE(near(at({0, -2.5f}), kRed));
    EXPECT_TRUE(near(at({2.5f, 0}), kGrey));
    Bounds2D b = r->bounds();
    EXPECT_NEAR(b.size().x, 1, 1e-4);
    EXPECT_NEAR(b.size().y, 6, 1e-4);

    r->transform().setEulerAngles({0, 0, 45});
    // The scale acts along the stick's own axes before the turn, so 6 x 1 becomes 3 x 2. The point
    // (0.8, 0.8) is then about 1.13 units along the long axis, inside its half length of 1.5.
    r->transform().setLocalScale({0.5f, 2, 1});  // 3 x 2 before turning
    b = r->bounds();
    // The upright box around a w x h rectangle turned by 45 degrees measures (w + h) x cos 45 both
    // ways, here 5 x 0.707 = 3.54.
    float e = (3 + 2) * std::sqrt(0.5f);
    EXPECT_NEAR(b.size().x, e, 1e-3);
    EXPECT_NEAR(b.size().y, e, 1e-3);
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({0.8f, 0.8f}), kRed));
    EXPECT_TRUE(near(at({2.2f, -2.2f}), kGrey)) << "the corner of the bounds lies outside the turned box";

    // A parent's placement carries over.
    auto* parent = GameObject::create("Parent");
    parent->transform().setPosition({5, 0});
    // Passing false keeps the stick's local position of zero, so it moves to the parent at x 5 and
    // does not stay at the origin. With its own turn and scale reset, the parent's scale alone
    // makes it 3 x 2: x 3.5 to 6.5 and y -1 to 1.
    r->transform().setParent(&parent->transform(), false);
    r->transform().setLocalEulerAngles({0, 0, 0});
    r->transform().setLocalScale({1, 1, 1});
    parent->transform().setLocalScale({0.5f, 2, 1});
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({5, 0.9f}), kRed));
    EXPECT_TRUE(near(at({6.8f, 0}), kGrey));
    EXPECT_TRUE(near(at({0, 0}), kGrey));
}

// Each case names where the centre of each half should land, which catches a turn in the wrong
// direction as well as a flip applied at the wrong stage.
TEST_F(RenderTest, TurnedPicturesKeepTheirOrientationAndFlips) {
    writeContent("sprites/halves.svg", halvesSvg());
    writeContent("sprites/halves.json", R"({"pixelsPerUnit": 2.5})");  // 4 x 4 units
    auto* r = GameObject::create("Flag")->addComponent<SpriteRenderer>();
    r->sprite = Assets::get<Sprite>("halves");
    ASSERT_TRUE(r->sprite);
    struct Case {
        float degrees;
        bool flipX, flipY;
        Vec2 red, blue;  // where each half lands
    };
    // The red half starts centred at (-1, 0), and a turn by 90 takes (x, y) to (-y, x), so red
    // lands at (0, -1). With flipX red starts at (1, 0) and lands at (0, 1): the flip comes before
    // the turn. At 30 degrees red lies towards (-cos 30, -sin 30), about (-0.87, -0.5).
    const Case cases[] = {
        {90, false, false, {0, -1}, {0, 1}},  // a quarter turn left: the left half goes down
        {-90, false, false, {0, 1}, {0, -1}},
        {180, false, false, {1, 0}, {-1, 0}},
        {90, true, false, {0, 1}, {0, -1}},
        {90, false, true, {0, -1}, {0, 1}},   // halves side by side: a vertical flip changes nothing
        {30, false, false, {-0.9f, -0.5f}, {0.9f, 0.5f}},
    };
    // One renderer serves all the cases, so the angle and both flips are set every time and
    // nothing carries over from the row before.
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.degrees << " flipX " << k.flipX << " flipY " << k.flipY);
        r->transform().setEulerAngles({0, 0, k.degrees});
        r->flipX = k.flipX;
        r->flipY = k.flipY;
        Graphics::renderFrame();
        EXPECT_TRUE(near(at(k.red), kRed, 3));
        EXPECT_TRUE(near(at(k.blue), kBlue, 3));
    }
}

TEST_F(RenderTest, LargerSpritesAreRasterisedSharp) {
    writeContent("sprites/halves.svg", halvesSvg());  // 10 px, 100 ppu: 0.1 units
    auto* r = GameObject::create("Big")->addComponent<SpriteRenderer>();
    r->sprite = Assets::get<Sprite>("halves");
    r->transform().setLocalScale({80, 80, 1});  // 8 units: 80 px on screen for a 10 px picture
    Graphics::renderFrame();
    // The samples lie 3 pixels from the colour edge with no tolerance. If the 10-pixel picture
    // were enlarged 8 times with smoothing, the blend would reach about 4 pixels to each side and
    // both samples would be mixed.
    EXPECT_TRUE(near(at({-0.3f, 0}), kRed, 0)) << "no blur across the edge";
    EXPECT_TRUE(near(at({0.3f, 0}), kBlue, 0));
    // Counted after the first draw, so an equal count after a second frame means that frame made
    // no new picture.
    long n = Graphics::rasterisations();
    Graphics::renderFrame();
    EXPECT_EQ(Graphics::rasterisations(), n) << "the picture is reused at the same size";
}

// Covers four different failures: no file, a file that cannot be read, a renderer with no sprite,
// and a file that vanishes between loading and drawing. The first two fail in Assets::get, the
// others only show when a frame is drawn.
TEST_F(RenderTest, MissingSpritesFailClearlyAndDrawNothing) {
    std::string err;
    EXPECT_FALSE(Assets::get<Sprite>("room/nothing_here", &err));
    EXPECT_NE(err.find("room/nothing_here"), std::string::npos) << err;
    EXPECT_NE(err.find("sprites/room/nothing_here.svg"), std::string::npos) << err;

    // A sprite file that is there but cannot be read is not "not found".
    writeContent("sprites/locked.svg/inside", "");  // a folder in the picture's place: unreadable even for root
    // Emptied so that the text of the previous failure cannot decide the checks on this one.
    err.clear();
    EXPECT_FALSE(Assets::get<Sprite>("locked", &err));
    EXPECT_EQ(err.find("not found"), std::string::npos) << err;
    EXPECT_NE(err.find("sprites/locked.svg exists but cannot be read"), std::string::npos) << err;
    auto* r = GameObject::create("Empty")->addComponent<SpriteRenderer>();
    EXPECT_TRUE(r->bounds().empty);
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({0, 0}), kGrey));

    // A sprite whose file disappeared after loading: drawn as nothing, reported once.
    writeContent("sprites/gone.svg", halvesSvg());
    r->sprite = Assets::get<Sprite>("gone");
    ASSERT_TRUE(r->sprite);
    // Removed after the load and before the first draw: the sprite is already valid, and it is the
    // rendering that finds the file gone.
    std::filesystem::remove(contentDir / "sprites/gone.svg");
    Log::clear();
    Graphics::renderFrame();
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({0, 0}), kGrey));
    EXPECT_TRUE(Log::contains("gone"));
}

// The size in units is pixels divided by pixelsPerUnit: 50 / 25 = 2 and 20 / 25 = 0.8. The four
// border values keep the order they have in the sidecar.
TEST_F(RenderTest, SpriteFilesAndSidecars) {
    writeContent("sprites/a.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"20\"/>");
    writeContent("sprites/a.json", R"({"pixelsPerUnit": 25, "pivot": [0, 1], "border": [1, 2, 3, 4]})");
    auto a = Assets::get<Sprite>("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->pixelWidth(), 50);
    EXPECT_NEAR(a->size().x, 2, 1e-5);
    EXPECT_NEAR(a->size().y, 0.8, 1e-5);
    EXPECT_EQ(a->pivot(), Vec2(0, 1));
    EXPECT_EQ(a->border()[3], 4);

    struct Bad {
        const char* json;
        const char* field;
    };
    // Each row breaks one rule: a zero scale, a pivot with one number, a negative border, a key
    // that does not exist, and JSON cut short. The unknown key has to be refused, or a misspelt
    // setting would quietly have no effect. The cut file has no field to blame, so only its name
    // is looked for.
    const Bad bad[] = {{R"({"pixelsPerUnit": 0})", "pixelsPerUnit"},
                       {R"({"pivot": [0.5]})", "pivot"},
                       {R"({"border": [1, 2, 3, -1]})", "border"},
                       {R"({"pixelPerUnit": 10})", "pixelPerUnit"},
                       {R"({"pixelsPerUnit": )", "b.json"}};
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.json);
        // The picture itself is good, so only the sidecar can make the load fail. The same name is
        // used in every pass, which means a failed load must not be remembered: each error has to
        // mention the field of its own row.
        writeContent("sprites/b.svg", "<svg width=\"10\" height=\"10\"/>");
        writeContent("sprites/b.json", c.json);
        std::string err;
        EXPECT_FALSE(Assets::get<Sprite>("b", &err));
        EXPECT_NE(err.find("b.json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.field), std::string::npos) << err;
    }

    writeContent("sprites/notpng.png", "not a picture");
    std::string err;
    EXPECT_FALSE(Assets::get<Sprite>("notpng", &err));
    EXPECT_NE(err.find("notpng.png"), std::string::npos) << err;
}

TEST(SpriteSvgSize, FromAttributesOrViewBox) {
    struct Case {
        const char* svg;
        bool ok;
        int w, h;
    };
    // Sizes come out in pixels at 96 to the inch, so 1in and 72pt are both 96. Without width and
    // height the last two viewBox numbers count, separated by spaces or commas, and stroke-width
    // must not pass for width. Percentages give no size, and a tag that merely begins with svg is
    // not one.
    const Case cases[] = {
        {R"(<svg width="40" height="30">)", true, 40, 30},
        {R"(<?xml version="1.0"?><!-- <svg width="1"> --><svg xmlns="x" width='12px' height='8px'>)", false, 0, 0},
        {R"(<?xml version="1.0"?><svg xmlns="x" width='12px' height='8px'>)", true, 12, 8},
        {R"(<svg viewBox="0 0 300 150">)", true, 300, 150},
        {R"(<svg viewBox="0,0,64,32" stroke-width="3">)", true, 64, 32},
        {R"(<svg width="1in" height="72pt">)", true, 96, 96},
        {R"(<svg width="100%" height="100%">)", false, 0, 0},
        {R"(<svgfoo width="10" height="10">)", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        int w = 0, h = 0;
        bool ok = Sprite::svgPixelSize(c.svg, w, h);
        EXPECT_EQ(ok, c.ok);
        // The numbers are compared only when a size was both expected and found. A refusal is
        // judged by the returned flag alone.
        if (ok && c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

TEST_F(RenderTest, LinesAreStripsWithWidthAndColourGradient) {
    auto* g = GameObject::create("Thread");
    auto* l = g->addComponent<LineRenderer>();
    // The path is 8 + 4 = 12 units long and the colour runs along that length, not per segment.
    // The corner comes after 8 / 12 of it, leaving one third of the red: 255 / 3 = 85.
    l->setPositions({{-8, 0, 0}, {0, 0, 0}, {0, 4, 0}});
    l->startWidth = 1;
    l->endWidth = 1;
    l->startColor = {1, 0, 0, 1};
    l->endColor = {0, 0, 1, 1};
    Graphics::renderFrame();
    Rgba8 start = at({-7.8f, 0}), corner = at({0, 0}), end = at({0, 3.8f});
    EXPECT_GT(start.r, 230);
    EXPECT_LT(start.b, 25);
    EXPECT_GT(end.b, 230);
    EXPECT_LT(end.r, 25);
    EXPECT_NEAR(corner.r, 255 / 3, 20) << "two thirds of the way along";
    EXPECT_TRUE(near(at({-4, 0.8f}), kGrey)) << "half the width on each side";
    EXPECT_TRUE(near(at({0.8f, 2}), kGrey));
    EXPECT_TRUE(near(at({0.3f, 0.3f}), corner, 40)) << "the corner is filled";
    Bounds2D b = l->bounds();
    // The bounds are the points' extent widened by half the line width: -8 - 0.5 = -8.5 on the
    // left and 4 + 0.5 = 4.5 at the top.
    EXPECT_NEAR(b.min.x, -8.5f, 1e-4);
    EXPECT_NEAR(b.max.y, 4.5f, 1e-4);

    // A single point has no segment to draw, so the line loses its bounds and its pixels while the
    // component stays enabled.
    l->setPositionCount(1);
    EXPECT_TRUE(l->bounds().empty);
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({-4, 0}), kGrey));
}

TEST_F(RenderTest, LetterboxKeepsTheGameAspect) {
    Graphics::setDesignSize(100, 100);  // a square game in a 2:1 output
    EXPECT_EQ(Screen::width(), 100);
    EXPECT_EQ(Screen::height(), 100);
    Rect v = Graphics::gameView();
    // The square fits the 100-pixel height at full size, which leaves (200 - 100) / 2 = 50 pixels
    // for the bar on each side.
    EXPECT_EQ(v, (Rect{50, 0, 100, 100}));
    // The box would reach across both bars if drawing were not cut to the game view, so black
    // there proves the clipping as well as the background.
    box("Wide", {0, 0}, {40, 2}, {1, 0, 0, 1});  // wider than anything visible
    Graphics::renderFrame();
    EXPECT_TRUE(near(Graphics::readPixel(25, 50), kBlack)) << "left bar";
    EXPECT_TRUE(near(Graphics::readPixel(175, 50), kBlack)) << "right bar";
    EXPECT_TRUE(near(Graphics::readPixel(100, 20), kGrey));
    EXPECT_TRUE(near(Graphics::readPixel(52, 50), kRed));
    EXPECT_TRUE(near(Graphics::readPixel(147, 50), kRed));
    // Output pixels map to screen pixels of the view, lower-left origin, clamped at the bars.
    EXPECT_EQ(Graphics::outputToScreen({60, 10}), Vec2(10, 90));
    // This output pixel is in the left bar: 10 - 50 is negative and clamps to 0, while y still
    // turns over to 100 - 10 = 90.
    EXPECT_EQ(Graphics::outputToScreen({10, 10}), Vec2(0, 90));
    EXPECT_EQ(camera->screenToWorldPoint({50, 50, 0}).xy(), Vec2(0, 0));
}

TEST_F(RenderTest, ScreenshotsArePngFilesOfTheFrame) {
    box("Red", {-5, 0}, {10, 10}, {1, 0, 0, 1});
    Graphics::renderFrame();
    // The process id keeps test runs going on at the same time apart. The folders do not exist
    // yet, so saving has to create them.
    auto path = std::filesystem::temp_directory_path() / ("pp_shot_" + std::to_string(::getpid())) / "a/shot.png";
    std::string err;
    ASSERT_TRUE(Graphics::saveScreenshot(path.string(), err)) << err;
    SDL_Surface* s = IMG_Load(path.string().c_str());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 200);
    EXPECT_EQ(s->h, 100);
    // A loaded PNG may come in another pixel layout, such as three bytes a pixel. Converting it
    // first is what lets the lambda below read each pixel as one 32-bit value.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    auto px = [&](int x, int y) {
        // The pitch is the length of a row in bytes, padding included, so it is divided by 4 to
        // step through 32-bit pixels.
        Uint32 v = static_cast<Uint32*>(c->pixels)[y * c->pitch / 4 + x];
        Rgba8 o;
        SDL_GetRGBA(v, c->format, &o.r, &o.g, &o.b, &o.a);
        return o;
    };
    EXPECT_TRUE(near(px(50, 50), kRed));
    EXPECT_TRUE(near(px(150, 50), kGrey));
    EXPECT_EQ(px(150, 50).a, 255);
    SDL_FreeSurface(c);
    SDL_FreeSurface(s);
    // Goes up two levels from the picture, past the folder a, to remove the whole directory made
    // for this run.
    std::filesystem::remove_all(path.parent_path().parent_path());

    // Directories cannot be created under /proc, even by root, so this save fails whoever runs the
    // tests, and the error has to name the path.
    EXPECT_FALSE(Graphics::saveScreenshot("/proc/no/such/place.png", err));
    EXPECT_NE(err.find("/proc/no/such/place.png"), std::string::npos) << err;
}

// The box would fill the middle of the picture, so black there means that without an enabled
// camera neither the objects nor the grey camera background is drawn.
TEST_F(RenderTest, NoCameraDrawsOnlyBlack) {
    box("Red", {0, 0}, {10, 10}, {1, 0, 0, 1});
    camera->setEnabled(false);
    Graphics::renderFrame();
    EXPECT_TRUE(near(at({0, 0}), kBlack));
}

TEST_F(RenderTest, RegisteredFieldsAndDumpExtras) {
    const ComponentType* t = ComponentRegistry::byName("SpriteRenderer");
    ASSERT_TRUE(t);
    for (const char* f : {"sprite", "color", "flipX", "flipY", "sortingLayerName", "sortingOrder", "drawMode", "size"})
        EXPECT_TRUE(t->field(f)) << f;
    auto* r = box("Box", {0, 0}, {1, 1}, {1, 0, 0, 0.5f}, "Drag_Layer", 7);
    // The fields read below are plain words, not references, so a reader that resolves nothing is
    // enough.
    struct NoRefs : FieldReader {
        GameObject* resolveObject(const std::string&) override { return nullptr; }
        std::shared_ptr<void> resolveAsset(const std::string&, const std::string&) override { return nullptr; }
    } reader;
    t->field("drawMode")->read(*r, "tiled", reader);
    EXPECT_EQ(r->drawMode, SpriteDrawMode::Tiled);
    EXPECT_THROW(t->field("drawMode")->read(*r, "stretched", reader), FieldError);
    // Reading a layer name is stricter than drawing with one: an unknown layer set directly in
    // code ranks as Default, but read through the field it throws and the old value stays.
    EXPECT_THROW(t->field("sortingLayerName")->read(*r, "Front", reader), FieldError);
    EXPECT_EQ(r->sortingLayerName, "Drag_Layer");
    Json d = r->dumpExtra();
    EXPECT_EQ(d["sortingLayer"], "Drag_Layer");
    EXPECT_EQ(d["order"], 7);
    EXPECT_EQ(d["sprite"], "Box");
    EXPECT_FLOAT_EQ(d["color"][3].get<float>(), 0.5f);
}

// A picture whose <svg> tag is whole but whose body is not XML says it cannot be read, once, as
// every broken picture does, and draws nothing; an SVG the library cannot make into a picture
// leaves nothing of its failed read behind (the sanitizer's leak check sees to that).
TEST_F(RenderTest, ABrokenSvgBodySaysItCannotBeReadAndAFailedReadLeavesNothingBehind) {
    const char* broken[] = {
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"> <<<&&& not xml)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect x="1" y="1" width="9" height="9" fill="#f00"></svg>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect x=1 y="1"/></svg>)",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">\x01\x02\xff\xfe PK",
    };
    int i = 0;
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        // A new name for each text, so that a sprite loaded for an earlier one cannot be handed
        // back.
        std::string name = "broken" + std::to_string(i++);
        writeContent("sprites/" + name + ".svg", text);
        Log::clear();
        auto sprite = Assets::get<Sprite>(name);
        ASSERT_TRUE(sprite);  // its size is there: the item keeps its place
        auto* r = GameObject::create(name)->addComponent<SpriteRenderer>();
        r->sprite = sprite;
        Graphics::renderFrame();
        // The second frame matters: a report repeated on every draw would bring the count below to
        // 2.
        Graphics::renderFrame();
        int said = 0;
        // Each comparison adds 1 for a line that holds the whole message, including this sprite's
        // file name, so other log lines do not count.
        for (auto& l : Log::lines()) said += l.find(name + ".svg cannot be drawn: the file cannot be read: not XML (line 1: ") != std::string::npos;
        EXPECT_EQ(said, 1);
        GameObject::destroy(&r->gameObject());
    }
    // Well-formed, but no picture: no size anywhere and nothing drawn.
    for (const char* text : {"<svg/>", R"(<svg width="50%"></svg>)", "<notsvg/>"}) {
        SCOPED_TRACE(text);
        // Both ways of loading must refuse these texts, even the second, which is given a size to
        // draw at.
        EXPECT_EQ(svg::loadSvgAsIs(text), nullptr);
        EXPECT_EQ(svg::loadSvg(text, 10, 10), nullptr);
    }
    // A whole one reads as before.
    SDL_Surface* ok = svg::loadSvg(R"(<?xml version="1.0"?><!-- a square --><svg width="4" height="4"><rect width="4" height="4" fill="#f00"/></svg>)", 8, 8);
    ASSERT_NE(ok, nullptr);
    // The picture says 4 x 4 but 8 x 8 was asked for, and the requested size wins. The XML
    // declaration and the comment in front of the tag do no harm.
    EXPECT_EQ(ok->w, 8);
    SDL_FreeSurface(ok);
}

// Every picture of the game reads as well-formed SVG.
TEST(ContentSprites, EveryPictureOfTheGameReads) {
    int n = 0;
    for (auto& f : std::filesystem::recursive_directory_iterator(PP_SOURCE_DIR "/content/sprites")) {
        // Sidecar files and other formats may lie in the same folders and are passed over.
        if (f.path().extension() != ".svg") continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SDL_Surface* s = svg::loadSvg(text, 16, 16);
        // An expectation, not an assertion, so one run lists every picture that fails, with its
        // path and reason.
        EXPECT_NE(s, nullptr) << f.path() << ": " << SDL_GetError();
        if (s) SDL_FreeSurface(s);
        ++n;
    }
    // Without this, a folder with few or no pictures in it would let the test pass having checked
    // next to nothing.
    EXPECT_GT(n, 100);
}
