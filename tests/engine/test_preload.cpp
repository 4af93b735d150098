// Pictures made while a scene loads: an asynchronous load or a preload rasterises everything the
// scene will draw (shown or not yet, its templates, sprites it only refers to) at the size it will
// be drawn, and the scene's first frames rasterise nothing new. The fixture sees 20 x 10 world
// units at 10 pixels per unit.
#include <filesystem>
#include <functional>

#include "RenderTestUtil.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ScenePreload.h"
#include "engine/render/SdlCanvas.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace eng;
using namespace rtest;

namespace {

// Refers to a sprite it does not draw and to a template it may place later.
class PreloadProbe : public Component {
public:
    PreloadProbe() { ++made; }
    std::shared_ptr<Sprite> picture;
    std::shared_ptr<Template> spawn;
    static inline int made = 0;
};
ENG_COMPONENT(PreloadProbe, "PreloadProbe", [](auto& t) {
    t.field("picture", &PreloadProbe::picture);
    t.field("spawn", &PreloadProbe::spawn);
});

std::string square(int px, const char* fill) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(px) + "\" height=\"" + std::to_string(px) +
           "\"><rect width=\"" + std::to_string(px) + "\" height=\"" + std::to_string(px) + "\" fill=\"" + fill + "\"/></svg>";
}

// "Room": a wall in view, a toy on a shelf that is off and out of view, a probe that refers to a
// sprite and a template, and on a canvas a badge, a popup that is closed, a sheet on a canvas of
// its own that is switched off and a tab off the screen. Nine pictures in all.
const char* kRoom = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"name": "Wall", "scale": [4, 4, 1], "components": [{"type": "SpriteRenderer", "sprite": "wall"}]},
  {"name": "Shelf", "active": false, "children": [
    {"name": "Toy", "position": [30, 0], "scale": [2, 2, 1], "components": [{"type": "SpriteRenderer", "sprite": "toy"}]}]},
  {"name": "Probe", "components": [{"type": "PreloadProbe", "picture": "swap", "spawn": "Sparkler"}]},
  {"name": "Hud", "components": [{"type": "Canvas", "referenceResolution": [200, 100]}], "children": [
    {"name": "Badge", "components": [
      {"type": "RectTransform", "anchorMin": [0.1, 0.8], "anchorMax": [0.1, 0.8], "sizeDelta": [30, 30]},
      {"type": "Image", "sprite": "badge"}]},
    {"name": "Popup", "active": false, "components": [
      {"type": "RectTransform", "anchorMin": [0.75, 0.5], "anchorMax": [0.75, 0.5], "sizeDelta": [40, 40]},
      {"type": "Image", "sprite": "panel"}]},
    {"name": "Sheet", "components": [
      {"type": "RectTransform", "anchorMin": [0.4, 0.5], "anchorMax": [0.4, 0.5], "sizeDelta": [34, 34]},
      {"type": "Canvas", "enabled": false}], "children": [
      {"name": "Face", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image", "sprite": "sheet"}]}]},
    {"name": "Tab", "components": [
      {"type": "RectTransform", "anchorMin": [1.5, 0.5], "anchorMax": [1.5, 0.5], "sizeDelta": [30, 30]},
      {"type": "Image", "sprite": "tab"}]}]}
]})";

const char* kSparkler = R"({"name": "Sparkler",
  "components": [{"type": "ParticleSystem", "sprite": "spark", "startSize": 0.5, "playOnAwake": false, "randomSeed": 3}],
  "children": [{"name": "Star", "components": [{"type": "SpriteRenderer", "sprite": "star"}]}]})";

class PreloadTest : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        writeContent("sprites/wall.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">"
                                         "<rect width=\"100\" height=\"50\" fill=\"#ff0000\"/></svg>");
        writeContent("sprites/toy.svg", square(100, "#00ff00"));
        writeContent("sprites/swap.svg", square(100, "#0000ff"));
        writeContent("sprites/badge.svg", square(60, "#ffff00"));
        writeContent("sprites/panel.svg", square(80, "#00ffff"));
        writeContent("sprites/sheet.svg", square(80, "#ffff00"));
        writeContent("sprites/tab.svg", square(80, "#ff00ff"));
        writeContent("sprites/star.svg", square(50, "#ffffff"));
        writeContent("sprites/spark.svg", square(40, "#ff00ff"));
        writeContent("templates/Sparkler.json", kSparkler);
        writeContent("scenes/Room.json", kRoom);
        writeContent("scenes/Other.json", R"({"objects": [{"name": "Nothing"}]})");
        SceneFiles::install();
        ScenePreload::useDefaultFrameBudget();
        PreloadProbe::made = 0;
    }
    void TearDown() override {
        ScenePreload::useDefaultFrameBudget();
        OffscreenTest::TearDown();
    }
    void frame() {
        engine.step(1.f / 60.f);
        camera = Camera::main();  // at() looks through the camera of the scene shown
        Graphics::renderFrame();
    }
    // "Room" loaded at once and its first frame drawn, which rasterises nothing: the pictures made
    // by then.
    long firstFrameOfRoom() {
        frame();
        SceneManager::loadScene("Room");
        engine.step(1.f / 60.f);
        camera = Camera::main();
        const long loaded = Graphics::rasterisations();
        Graphics::renderFrame();
        EXPECT_EQ(Graphics::rasterisations(), loaded) << "the first frame had its pictures";
        return loaded;
    }
    // Everything the room can show once it runs: its first frame, the toy in view, the sprite
    // swapped in, the template placed and its particles.
    void showEverything() {
        frame();
        EXPECT_TRUE(near(at({0, 0}), kRed)) << "the wall is drawn";
        SceneManager::activeScene()->find("Shelf")->setActive(true);
        Camera::main()->transform().setPosition({30, 0, -10});
        frame();
        EXPECT_TRUE(near(at({30, 0}), kGreen)) << "the toy is drawn";
        Camera::main()->transform().setPosition({0, 0, -10});
        auto* swapped = GameObject::create("Swapped")->addComponent<SpriteRenderer>();
        swapped->sprite = GameObject::find("Probe")->getComponent<PreloadProbe>()->picture;
        swapped->transform().setPosition({-7, -3, 0});
        auto* placed = eng::instantiate(GameObject::find("Probe")->getComponent<PreloadProbe>()->spawn->root());
        placed->transform().setPosition({7, 3, 0});
        placed->getComponent<ParticleSystem>()->emit(3);
        frame();
        EXPECT_TRUE(near(at({-7, -3}), kBlue)) << "the swapped sprite is drawn";
    }
};

TEST_F(PreloadTest, AnAsynchronousLoadMakesThePicturesBeforeTheSceneIsShown) {
    frame();
    const long before = Graphics::rasterisations();
    auto op = SceneManager::loadSceneAsync("Room");
    int frames = 0;
    while (!op->isDone && frames < 10) {
        frame();
        ++frames;
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(SceneManager::activeScene()->name(), "Room");
    EXPECT_EQ(Graphics::rasterisations() - before, 9) << "every picture of the room, once";
    const long loaded = Graphics::rasterisations();
    showEverything();
    EXPECT_EQ(Graphics::rasterisations(), loaded) << "nothing is rasterised once the room runs";
}

TEST_F(PreloadTest, InAWindowThePicturesComeOverSeveralFramesAndTheBarMoves) {
    ScenePreload::setFrameBudgetMs(0);  // one picture a frame
    frame();
    auto op = SceneManager::loadSceneAsync("Room");
    std::vector<float> progress;
    while (!op->isDone && progress.size() < 200) {
        frame();
        progress.push_back(op->progress);
        if (!op->isDone) {
            EXPECT_NE(SceneManager::activeScene()->name(), "Room") << "shown only once every picture is in";
        }
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_GE(progress.size(), 7u) << "the build, then one picture a frame";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    std::vector<float> steps = progress;
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    EXPECT_GE(steps.size(), 7u) << "the bar moves with every picture: " << ::testing::PrintToString(progress);
    const long loaded = Graphics::rasterisations();
    showEverything();
    EXPECT_EQ(Graphics::rasterisations(), loaded);
}

TEST_F(PreloadTest, APreloadedSceneIsTheOneALaterLoadShows) {
    frame();
    SceneManager::preload("Room");
    frame();  // this frame is drawn first
    EXPECT_FALSE(SceneManager::preloaded("Room"));
    frame();  // built at the end of this one
    frame();  // its pictures made (headless: all on the frame after the build)
    bool ready = false;
    EXPECT_TRUE(SceneManager::preloaded("Room", &ready));
    EXPECT_TRUE(ready);
    EXPECT_EQ(PreloadProbe::made, 1);
    EXPECT_NE(SceneManager::activeScene()->name(), "Room") << "a preload shows nothing";
    const long loaded = Graphics::rasterisations();

    SceneManager::loadScene("Room");  // a loading screen's load once its bar is full
    showEverything();
    EXPECT_EQ(SceneManager::activeScene()->name(), "Room");
    EXPECT_EQ(PreloadProbe::made, 1) << "the scene built by the preload is the one shown";
    EXPECT_EQ(Graphics::rasterisations(), loaded);
    EXPECT_FALSE(SceneManager::preloaded("Room"));

    // A preload of one scene is dropped when another is loaded.
    SceneManager::preload("Room");
    frame();
    frame();
    SceneManager::loadScene("Other");
    frame();
    EXPECT_EQ(SceneManager::activeScene()->name(), "Other");
    EXPECT_FALSE(SceneManager::preloaded("Room"));
}

TEST_F(PreloadTest, ASynchronousLoadHasItsPicturesBeforeItsFirstFrame) {
    const long loaded = firstFrameOfRoom();
    EXPECT_TRUE(near(at({0, 0}), kRed));
    // The pictures the first frame does not show (the toy off and out of view, the template, the
    // sprite only referred to) come after it, and then the room has them all.
    frame();
    const long all = Graphics::rasterisations();
    EXPECT_GT(all, loaded);
    showEverything();
    EXPECT_EQ(Graphics::rasterisations(), all);
}

// What the first frame of a scene shown at once does not show (a closed popup) is made after it,
// by the workers; a popup opened right after that frame, before they are done, is whole at once.
// A popup closed at the start (its object off, on a canvas switched off, or off the screen) is made
// after the first frame, and opened at once it is whole all the same.
TEST_F(PreloadTest, AClosedPopupIsMadeAfterTheFirstFrameAndWholeWhenOpenedAtOnce) {
    const Rgba8 kCyan{0, 255, 255, 255}, kYellow{255, 255, 0, 255};
    struct Case {
        const char* how;
        std::function<void(Scene&)> open;
        float x, y, half;
        Rgba8 colour;
    };
    const Case cases[] = {
        {"its object off", [](Scene& s) { s.find("Hud")->transform().find("Popup")->gameObject().setActive(true); }, 150, 50,
         18, kCyan},
        {"on a canvas switched off",
         [](Scene& s) { s.find("Hud")->transform().find("Sheet")->gameObject().getComponent<Canvas>()->setEnabled(true); }, 80,
         50, 15, kYellow},
        {"off the screen",
         [](Scene& s) {
             auto* rt = s.find("Hud")->transform().find("Tab")->gameObject().getComponent<RectTransform>();
             rt->anchorMin = rt->anchorMax = {0.25f, 0.25f};
         },
         50, 25, 13, Rgba8{255, 0, 255, 255}},
    };
    for (const Case& c : cases)
        for (bool openAtOnce : {true, false}) {
            SCOPED_TRACE(std::string(c.how) + (openAtOnce ? ", opened right after the first frame" : ", opened once the rest has come"));
            std::string err;
            ASSERT_TRUE(Graphics::openOffscreen(200, 100, err)) << err;  // no picture kept from the case before
            firstFrameOfRoom();
            EXPECT_FALSE(near(atScreen(c.x, c.y), c.colour)) << "closed";
            if (!openAtOnce) frame();  // the rest of the pictures come in
            const long before = Graphics::rasterisations();
            c.open(*SceneManager::activeScene());
            Graphics::renderFrame();
            for (auto [dx, dy] : {std::pair{0.f, 0.f}, {-c.half, -c.half}, {c.half, c.half}, {-c.half, c.half}, {c.half, -c.half}})
                EXPECT_TRUE(near(atScreen(c.x + dx, c.y + dy), c.colour)) << c.x + dx << "," << c.y + dy;
            EXPECT_EQ(Graphics::rasterisations(), before + (openAtOnce ? 1 : 0))
                << "made there and then only when the first frame's pictures were all there was";
            SceneManager::loadScene("Other");
            engine.step(1.f / 60.f);
        }
}

TEST_F(PreloadTest, ASpriteThatCannotBeDrawnDoesNotStopTheLoad) {
    // "toy" was loaded earlier and its file has gone since; "swap" is not a picture at all.
    ASSERT_TRUE(Assets::get<Sprite>("toy"));
    ASSERT_TRUE(Assets::get<Sprite>("swap"));
    std::filesystem::remove(contentDir / "sprites/toy.svg");
    {
        std::ofstream(contentDir / "sprites/swap.svg") << "<svg width=\"100\" height=\"100\"><not a picture";
    }
    Log::clear();
    frame();
    auto op = SceneManager::loadSceneAsync("Room");
    for (int i = 0; i < 10 && !op->isDone; ++i) frame();
    ASSERT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(SceneManager::activeScene()->name(), "Room");
    const long loaded = Graphics::rasterisations();
    frame();
    EXPECT_TRUE(near(at({0, 0}), kRed)) << "the rest of the room is drawn";
    EXPECT_EQ(Graphics::rasterisations(), loaded);
    SceneManager::activeScene()->find("Shelf")->setActive(true);
    Camera::main()->transform().setPosition({30, 0, -10});
    frame();
    frame();
    EXPECT_TRUE(Log::contains("sprite \"toy\"")) << "the missing picture is reported by name";
    EXPECT_TRUE(Log::contains("swap.svg cannot be drawn: the file cannot be read: not XML (line 1: "))
        << "made ahead on a worker, the broken one says what is wrong with it";

    // A scene that names a sprite with no file at all fails to load as before, and the next load works.
    writeContent("scenes/Bad.json", R"({"objects": [{"name": "X", "components": [{"type": "SpriteRenderer", "sprite": "nowhere"}]}]})");
    std::string failedWith;
    SceneManager::setFailureHandler([&](const std::string&, const std::string& e) { failedWith = e; });
    auto bad = SceneManager::loadSceneAsync("Bad");
    for (int i = 0; i < 5 && !bad->isDone; ++i) frame();
    EXPECT_TRUE(bad->failed);
    EXPECT_NE(failedWith.find("nowhere"), std::string::npos) << failedWith;
    auto next = SceneManager::loadSceneAsync("Other");
    for (int i = 0; i < 5 && !next->isDone; ++i) frame();
    EXPECT_EQ(SceneManager::activeScene()->name(), "Other");
    SceneManager::setFailureHandler(nullptr);
}

TEST(AssetRecording, SeesWhatACachedAssetLoadedWhenItWasMade) {
    const auto root = std::filesystem::temp_directory_path() / ("pp_record_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "sprites");
    std::filesystem::create_directories(root / "templates");
    std::ofstream(root / "sprites/pip.svg") << square(10, "#000000");
    std::ofstream(root / "templates/Inner.json")
        << R"({"name": "Inner", "components": [{"type": "SpriteRenderer", "sprite": "pip"}]})";
    std::ofstream(root / "templates/Outer.json")
        << R"({"name": "Outer", "components": [{"type": "PreloadProbe", "spawn": "Inner"}]})";
    const auto saved = Assets::contentRoot();
    Assets::setContentRoot(root);
    SceneFiles::install();
    const std::vector<AssetUse> all{{"sprite", "pip"}, {"template", "Inner"}, {"template", "Outer"}};
    for (const char* pass : {"first load", "from the cache"}) {
        SCOPED_TRACE(pass);
        Assets::Recording rec;
        ASSERT_TRUE(Assets::get<Template>("Outer"));
        for (const AssetUse& u : all)
            EXPECT_NE(std::find(rec.uses().begin(), rec.uses().end(), u), rec.uses().end()) << u.kind << " " << u.name;
        EXPECT_EQ(rec.uses().size(), all.size()) << "each once";
    }
    Assets::setContentRoot(saved);
    std::filesystem::remove_all(root);
}

}  // namespace

namespace {

// How far two pictures of the same size are apart: the largest channel difference and how many
// pixels differ by more than a few levels.
struct PictureDiff {
    int worst = 0;
    long differing = 0;
};
PictureDiff diff(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    PictureDiff d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int m = 0;
        for (int sh = 0; sh < 32; sh += 8) m = std::max(m, std::abs(int((a[i] >> sh) & 255) - int((b[i] >> sh) & 255)));
        d.worst = std::max(d.worst, m);
        d.differing += m > 8;
    }
    return d;
}
// Pieces of a picture are rasterised at the same scale as the whole, moved by whole pixels, up to
// float rounding: an edge that lies on a sample row may take one of the five samples of its pixel
// more or less (at most 255 / 5), on a few pixels; an edge across the rows a part or two further
// along may cover its pixels a level or so more or less, the whole way down. Beyond 8 levels (the
// drawing paths' tolerance) on one pixel in 500 would be a seam, a hole or a part moved.
::testing::AssertionResult samePicture(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes differ";
    PictureDiff d = diff(got, want);
    if (d.worst <= 52 && d.differing <= long(want.size() / 500)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << d.differing << " pixels differ, by up to " << d.worst;
}

// An off-screen software renderer and a canvas on it, as headless runs draw.
struct CanvasTarget {
    static constexpr int W = 1400, H = 700;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    std::unique_ptr<SdlCanvas> canvas = std::make_unique<SdlCanvas>(renderer);
    ~CanvasTarget() {
        canvas.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
    std::vector<uint32_t> draw(const Sprite& s, const Affine& xf) {
        canvas->beginFrame(W, H, {0, 0, W, H}, {0, 0, 0, 255}, true);
        canvas->drawSprite(s, xf, {0, 0}, s.size(), {1, 1, 1, 1}, false, false);
        canvas->endFrame();
        return {static_cast<const uint32_t*>(target->pixels), static_cast<const uint32_t*>(target->pixels) + W * H};
    }
};

// The first room's background at 2.3 output pixels per sprite pixel: 6900 x 1380, five times
// wider than the output, placed with its left edge 2000 pixels left of the output's.
Affine backgroundAt(float left) { return Affine::trs({left, 1200, 0}, Quat{}, {230, -230, 1}); }

// Drawn directly, and rasterised in bands by several workers (as a picture a first frame shows
// whole is): the bands put together give the same picture, no seams, nothing missing or moved.
TEST(BandedRasterisation, GivesThePictureRasterisedWhole) {
    auto bg = Assets::get<Sprite>("home_bg");
    ASSERT_TRUE(bg);
    const Affine xf = backgroundAt(-2000);
    CanvasTarget whole, banded;
    std::vector<uint32_t> want = whole.draw(*bg, xf);
    EXPECT_EQ(whole.canvas->rasterisations(), 1);
    banded.canvas->prepare({{bg.get(), xf, bg->size(), {0, 0}, {1, 1}, 0}});
    EXPECT_EQ(banded.canvas->rasterisations(), 1);
    EXPECT_TRUE(samePicture(banded.draw(*bg, xf), want));
    EXPECT_EQ(banded.canvas->rasterisations(), 1) << "the bands were the picture";
}

// Made ahead for a first frame that shows a fifth of it: the parts in view are made before that
// frame and the rest after, and wherever it is drawn from then on (panned before the rest has come,
// or after) it shows what the picture made in one go shows.
TEST(PartedRasterisation, ShowsThePictureMadeInOneGoWhereverItIsDrawn) {
    auto bg = Assets::get<Sprite>("home_bg");
    ASSERT_TRUE(bg);
    const Affine first = backgroundAt(-2000), panned = backgroundAt(-4800), end = backgroundAt(-5500);
    CanvasTarget whole, parted;
    const std::vector<uint32_t> wantFirst = whole.draw(*bg, first), wantPanned = whole.draw(*bg, panned),
                                wantEnd = whole.draw(*bg, end);
    SdlCanvas& c = *parted.canvas;
    const SDL_Rect view{0, 0, CanvasTarget::W, CanvasTarget::H};
    SdlCanvas::PreloadId id = c.startPreload({{bg.get(), first, bg->size(), {0, 0}, {1, 1}, 0, true, {0, 0}}}, &view);
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(c.finishFirstFrame(id)) << "the parts out of view come after the first frame";
    EXPECT_TRUE(samePicture(parted.draw(*bg, first), wantFirst));
    EXPECT_EQ(c.partsMadeLate(), 0) << "every part the first frame shows was made before it";
    // At once, before the workers are through: what is not made yet is made as it is drawn.
    EXPECT_TRUE(samePicture(parted.draw(*bg, panned), wantPanned));
    c.finishPreload(id);
    EXPECT_TRUE(samePicture(parted.draw(*bg, end), wantEnd));
    EXPECT_TRUE(samePicture(parted.draw(*bg, first), wantFirst));
    EXPECT_EQ(c.rasterisations(), 1) << "one picture, never made again whole";
    // Dropped before its workers are through (the scene left): its parts still come when drawn.
    CanvasTarget dropped;
    SdlCanvas& d = *dropped.canvas;
    SdlCanvas::PreloadId di = d.startPreload({{bg.get(), first, bg->size(), {0, 0}, {1, 1}, 0, true, {0, 0}}}, &view);
    d.finishFirstFrame(di);
    d.dropPreload(di);
    EXPECT_TRUE(samePicture(dropped.draw(*bg, end), wantEnd));
}

// A picture that fills a box of another shape than its own (a curtain half filling half of a wide
// screen) is made at the size the box is drawn, its drawing stretched, so it is copied 1:1 and not
// made at the larger scale and squashed on every draw. A picture squashed by its object's scale
// (mostly an animation), a piece of a sliced picture or a turned one keeps the picture's shape.
TEST(StretchedRasterisation, APictureFillingABoxOfAnotherShapeIsMadeAtTheBoxsSize) {
    auto curtain = Assets::get<Sprite>("curtain_left");
    ASSERT_TRUE(curtain);
    const Vec2 own = curtain->size();
    const float pw = float(curtain->pixelWidth()), ph = float(curtain->pixelHeight());
    const float k = 600.f / own.x;  // output pixels per local unit: the box 600 pixels wide
    const Affine flat = Affine::trs({20, 650, 0}, Quat{}, {k, -k, 1});
    const Vec2 wide{own.x, own.x * 0.9f};  // as wide as the picture, far less tall
    struct Case {
        const char* what;
        Affine xf;
        Vec2 box, uv0, uv1;
        int w, h;
    };
    const int sameShapeW = 600, sameShapeH = int(std::lround(ph * 600.f / pw));
    const Case cases[] = {
        {"a box of another shape", flat, wide, {0, 0}, {1, 1}, 600, int(std::lround(wide.y * k))},
        {"its own shape, squashed by the object's scale", Affine::trs({20, 650, 0}, Quat{}, {k, -k * 0.4f, 1}), own, {0, 0},
         {1, 1}, sameShapeW, sameShapeH},
        {"a piece of it (a slice)", flat, {own.x, own.y * 0.2f}, {0, 0}, {1, 0.5f}, sameShapeW, sameShapeH},
        {"turned", Affine::trs({300, 300, 0}, Quat::euler(0, 0, 30), {k, -k, 1}), wide, {0, 0}, {1, 1}, sameShapeW, sameShapeH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CanvasTarget t;
        SdlCanvas::SpriteUse use{curtain.get(), c.xf, c.box, c.uv0, c.uv1, 0};
        int w = 0, h = 0;
        ASSERT_TRUE(t.canvas->plannedSize(use, w, h));
        EXPECT_NEAR(w, c.w, 1);
        EXPECT_NEAR(h, c.h, 1);
        // Made ahead at that size, drawing it makes nothing more: the plan is the draw's size.
        t.canvas->prepare({use});
        EXPECT_EQ(t.canvas->rasterisations(), 1);
        t.canvas->beginFrame(CanvasTarget::W, CanvasTarget::H, {0, 0, CanvasTarget::W, CanvasTarget::H}, {0, 0, 0, 255}, true);
        t.canvas->drawSpriteRegion(*curtain, c.xf, {0, 0}, c.box, c.uv0, c.uv1, {1, 1, 1, 1}, 0);
        t.canvas->endFrame();
        EXPECT_EQ(t.canvas->rasterisations(), 1) << "drawn at the planned size";
    }
}

}  // namespace
