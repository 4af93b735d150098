// User-interface canvases: layout, drawing over the world, fill, text, pointer test and clicks.
// The off-screen picture is 200 x 100 pixels; test canvases use that as reference resolution
// (1 canvas unit = 1 pixel) unless a case says otherwise.
#include <cmath>

#include "RenderTestUtil.h"
#include "engine/input/Input.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonActions.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using namespace eng;
using namespace rtest;

namespace {

// Stands in for a game component that listens to a button. It counts calls, so a test can tell one
// click from none or from two.
class Counter : public Component {
public:
    int clicks = 0;
    void hit() { ++clicks; }
};

// Builds UI trees in code and drives them with touch 0. Each input helper records the touch first
// and then steps one frame, because the state the tests check is read after that step.
class UiTest : public OffscreenTest {
protected:
    // The reference resolution equals the picture's size, so the scale is 1 and the canvas centre
    // lies at pixel (100, 50).
    Canvas* canvas(const std::string& name, int order = 0) {
        auto* g = GameObject::create(name);
        auto* c = g->addComponent<Canvas>();
        c->referenceResolution = {200, 100};
        c->sortingOrder = order;
        return c;
    }
    // With the default anchors and pivot, `pos` is the offset from the parent's centre to the
    // element's centre, with y growing upwards. On a plain test canvas {-70, 30} is therefore
    // centred on screen point (30, 80).
    GameObject* element(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size, Vec2 aMin = {0.5f, 0.5f},
                        Vec2 aMax = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
        auto* g = GameObject::create(name, &parent->transform());
        auto* rt = g->addComponent<RectTransform>();
        rt->anchorMin = aMin;
        rt->anchorMax = aMax;
        rt->pivot = pivot;
        rt->sizeDelta = size;
        rt->setAnchoredPosition(pos);
        return g;
    }
    Image* image(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size, Color c) {
        auto* im = element(name, parent, pos, size)->addComponent<Image>();
        im->color = c;
        return im;
    }
    // The opaque white image gives the button a face to draw; a Button can be hit without one, as
    // the pointer test shows.
    Button* button(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
        auto* g = &image(name, parent, pos, size, {1, 1, 1, 1})->gameObject();
        return g->addComponent<Button>();
    }
    void frame() { engine.step(1.f / 60); }
    void press(Vec2 p) {
        Input::touchDown(0, p);
        frame();
    }
    void moveTo(Vec2 p) {
        Input::touchMove(0, p);
        frame();
    }
    // Lifting the touch carries no position, so a click is judged where the last press() or
    // moveTo() left the pointer.
    void release() {
        Input::touchUp(0);
        frame();
    }
    // Mean x of the pixels darker than mid-grey in a box of the picture (-1 when none).
    float darkCentre(int x0, int y0, int x1, int y1, int* count = nullptr) {
        // The box is half-open: x1 and y1 are not read. Only the red channel is compared, so pure
        // blue or green would count as dark too; use it for dark text on a white panel.
        double sum = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Graphics::readPixel(x, y).r < 100) {
                    sum += x;
                    ++n;
                }
        if (count) *count = n;
        return n ? float(sum / n) : -1.f;
    }
};

}  // namespace


// The scale is the width ratio to the power (1 - match) times the height ratio to the power match.
// For 1024x768 against 1280x720 the ratios are 0.8 and 1.067, so a match of 0.5 gives sqrt(0.8 *
// 1.067), about 0.924.
TEST(CanvasScale, BlendsWidthAndHeightRatios) {
    struct Case {
        int w, h;
        float match, scale;
        bool fitWidth = false;
    };
    // The upright phone has ratios 0.5625 and 1.778, which blend to exactly 1; a canvas 1280 units
    // wide would then overflow 720 pixels, so the width ratio caps it. At 2400x1080 the blend is
    // about 1.677, below the width ratio of 1.875, and stays.
    const Case cases[] = {{1280, 720, 0.5f, 1},         {2560, 1440, 0.5f, 2},      {1024, 768, 0, 0.8f},
                          {1024, 768, 1, 768.f / 720},   {1024, 768, 0.5f, std::sqrt(0.8f * 768.f / 720)},
                          // Kept no wider than the screen: an upright phone shrinks to its width;
                          // a wide one keeps the blend, which fits already.
                          {720, 1280, 0.5f, 720.f / 1280, true}, {2400, 1080, 0.5f, std::sqrt(1.875f * 1.5f), true}};
    Engine e;
    auto* c = GameObject::create("C")->addComponent<Canvas>();
    for (const Case& k : cases) {
        Screen::setSize(k.w, k.h);
        c->matchWidthOrHeight = k.match;
        c->fitWidth = k.fitWidth;
        EXPECT_NEAR(c->scaleFactor(), k.scale, 1e-4) << k.w << "x" << k.h << " match " << k.match;
        // Whatever the scale, the canvas spans the whole screen width: at 1024x768 it is 1280
        // units wide with match 0 and 960 with match 1.
        EXPECT_NEAR(c->size().x * c->scaleFactor(), float(k.w), 1e-2);
    }
    // The size was set through a static call, not on this test's engine, so it is put back for the
    // tests that follow.
    Screen::reset();
}

// Checks rectangles in screen pixels, worked out from the parent's rectangle, the anchors, the
// pivot and the canvas scale.
TEST_F(UiTest, LayoutFollowsAnchorsPivotAndCanvasScale) {
    Canvas* c = canvas("Canvas");
    c->referenceResolution = {400, 200};  // half a pixel per canvas unit
    // Anchors at opposite corners stretch the panel with its parent, and sizeDelta is added to the
    // stretched size: 400 - 40 by 200 - 20 is 360 x 180 units. At half a pixel per unit that is
    // 180 x 90 pixels, with margins of 10 and 5.
    GameObject* panel = element("Panel", &c->gameObject(), {0, 0}, {-40, -20}, {0, 0}, {1, 1});
    // Anchor and pivot are both the top-right corner. The panel's corner is at pixel (190, 95);
    // the offset of -10 units moves it to (185, 90), and a size of 20 x 10 pixels puts the
    // lower-left corner at (165, 80).
    GameObject* corner = element("Corner", panel, {-10, -10}, {40, 20}, {1, 1}, {1, 1}, {1, 1});
    Rect r;
    ASSERT_TRUE(Ui::screenRectOf(*panel, r));
    EXPECT_EQ(r, (Rect{10, 5, 180, 90}));
    EXPECT_EQ(panel->getComponent<RectTransform>()->rectSize(), Vec2(360, 180));
    ASSERT_TRUE(Ui::screenRectOf(*corner, r));
    EXPECT_EQ(r, (Rect{165, 80, 20, 10}));

    // The local position is the anchored position; rotation and scale act about the pivot.
    corner->transform().setLocalPosition({-20, -10, 0});
    ASSERT_TRUE(Ui::screenRectOf(*corner, r));
    EXPECT_EQ(r, (Rect{160, 80, 20, 10}));
    // The pivot is now at pixel (180, 90). The rectangle reached 20 left and 10 down from it;
    // after the turn it reaches 10 right and 20 down, so x starts at 180, y at 70, and width and
    // height swap.
    corner->transform().setLocalEulerAngles({0, 0, 90});
    ASSERT_TRUE(Ui::screenRectOf(*corner, r));
    EXPECT_NEAR(r.x, 180, 1e-3);  // turned a quarter left about the top-right pivot
    EXPECT_NEAR(r.y, 70, 1e-3);
    EXPECT_NEAR(r.w, 10, 1e-3);
    EXPECT_NEAR(r.h, 20, 1e-3);

    // An inactive ancestor or a disabled canvas leaves an element without a screen rectangle,
    // although the element itself is unchanged.
    panel->setActive(false);
    EXPECT_FALSE(Ui::screenRectOf(*corner, r));
    panel->setActive(true);
    c->setEnabled(false);
    EXPECT_FALSE(Ui::screenRectOf(*corner, r));
}

// Reads single pixels where the shapes overlap in known ways: Small covers x 80 to 120, Big 60 to
// 140 and Child 90 to 110.
TEST_F(UiTest, CanvasesDrawOverTheWorldInSortingOrder) {
    box("World", {0, 0}, {20, 10}, {1, 0, 0, 1});
    Canvas* front = canvas("Front", 5);
    image("Small", &front->gameObject(), {0, 0}, {40, 40}, {0, 0, 1, 1});
    Canvas* back = canvas("Back", 0);
    Image* big = image("Big", &back->gameObject(), {0, 0}, {80, 80}, {0, 1, 0, 1});
    image("Child", &big->gameObject(), {0, 0}, {20, 20}, {1, 1, 1, 1});
    Graphics::renderFrame();
    EXPECT_TRUE(near(atScreen(100, 50), kBlue)) << "higher sorting order in front, though created first";
    EXPECT_TRUE(near(atScreen(125, 50), kGreen));
    EXPECT_TRUE(near(atScreen(5, 5), kRed)) << "the world shows where no UI is";
    // Front now lies below Back. Pixel 115 is inside Small but outside Child, so green there shows
    // that Big covers Small.
    front->sortingOrder = -1;
    Graphics::renderFrame();
    EXPECT_TRUE(near(atScreen(100, 50), kWhite)) << "children are drawn over their parent";
    EXPECT_TRUE(near(atScreen(115, 50), kGreen));

    // A nested canvas is drawn in its own turn.
    Canvas* nested = GameObject::create("Nested", &back->transform())->addComponent<Canvas>();
    nested->sortingOrder = 10;
    image("Top", &nested->gameObject(), {0, 0}, {10, 10}, {0, 0, 0, 1});
    // Front is above Back again, so the centre would be blue if Nested were drawn at Back's order
    // of 0. Black shows that its own order of 10 counts.
    front->sortingOrder = 5;
    Graphics::renderFrame();
    EXPECT_TRUE(near(atScreen(100, 50), kBlack));
}

TEST_F(UiTest, FillAmountShowsTheLeftPart) {
    Canvas* c = canvas("Canvas");
    Image* bar = image("Bar", &c->gameObject(), {0, 0}, {100, 40}, {1, 1, 1, 1});  // x 50..150
    // Half of x 50 to 150 cuts the bar at 100, so the pixels read at 98 and 102 lie on either side
    // of the edge.
    bar->setFillAmount(0.5f);
    Graphics::renderFrame();
    EXPECT_TRUE(near(atScreen(60, 50), kWhite));
    EXPECT_TRUE(near(atScreen(98, 50), kWhite));
    EXPECT_TRUE(near(atScreen(102, 50), kGrey));
    // Both setters clamp to the range 0 to 1, so a tween that overshoots cannot leave a fill
    // outside it.
    bar->setFillAmount(2);
    EXPECT_EQ(bar->fillAmount(), 1);
    bar->setTweenFill(-1);
    EXPECT_EQ(bar->fillAmount(), 0);
    Graphics::renderFrame();
    EXPECT_TRUE(near(atScreen(52, 50), kGrey));

    // With a picture the cut shows the picture's left part, not the whole picture squeezed.
    writeContent("sprites/halves.svg", halvesSvg());
    bar->sprite = Assets::get<Sprite>("halves");
    // The cut is at x 75. Cropped, the picture is still red at 72, since its halves meet at 100;
    // squeezed into the quarter, they would meet at 62.5 and 72 would be blue.
    bar->setFillAmount(0.25f);
    Graphics::renderFrame();
    EXPECT_TRUE(near(atScreen(72, 50), kRed));
    EXPECT_TRUE(near(atScreen(80, 50), kGrey));
    bar->setFillAmount(1);
    Graphics::renderFrame();
    EXPECT_TRUE(near(atScreen(120, 50), kBlue));

    // Fill and colour tweens drive the image through its tween interfaces.
    Tweens::fill(*bar, *bar, 0.5f, 0.5f).setEase(Ease::Linear);
    Tweens::fade(*bar, *bar, 0.25f, 0.5f);
    // Runs a little past the 0.5 s of both tweens, so they have ended on their final values.
    engine.run(0.6f);
    EXPECT_NEAR(bar->fillAmount(), 0.5f, 1e-4);
    EXPECT_NEAR(bar->color.a, 0.25f, 1e-4);
}

// Each element sits alone at its own place, so every point in the table tests one reason to be hit
// or passed over. The points are the elements' centres: offset plus (100, 50).
TEST_F(UiTest, PointerTestSeesElementsThatTakePointerInput) {
    Canvas* c = canvas("Canvas");
    GameObject* root = &c->gameObject();
    Image* hit = image("Hit", root, {-70, 30}, {20, 20}, {1, 1, 1, 1});
    Image* noRay = image("NoRay", root, {-40, 30}, {20, 20}, {1, 1, 1, 1});
    noRay->raycastTarget = false;
    Image* off = image("Off", root, {-10, 30}, {20, 20}, {1, 1, 1, 1});
    off->setEnabled(false);
    Image* hidden = image("Hidden", root, {20, 30}, {20, 20}, {1, 1, 1, 1});
    hidden->gameObject().setActive(false);
    GameObject* bare = element("BareButton", root, {50, 30}, {20, 20});
    bare->addComponent<Button>();
    element("Label", root, {-70, -30}, {20, 20})->addComponent<Text>()->text = "Hi";
    Canvas* other = canvas("Other");
    image("OnDisabledCanvas", &other->gameObject(), {20, -30}, {20, 20}, {1, 1, 1, 1});
    // The canvas is switched off, not the image, whose own raycastTarget and enabled state are
    // left alone.
    other->setEnabled(false);

    struct Case {
        const char* what;
        Vec2 p;
        bool over;
    };
    const Case cases[] = {{"image with raycastTarget", {30, 80}, true},
                          {"raycastTarget off", {60, 80}, false},
                          {"disabled image", {90, 80}, false},
                          {"inactive object", {120, 80}, false},
                          {"button without image", {150, 80}, true},
                          {"text only", {30, 20}, false},
                          {"disabled canvas", {120, 20}, false},
                          {"nothing", {190, 5}, false}};
    for (const Case& k : cases) EXPECT_EQ(Input::isPointerOverUI(k.p), k.over) << k.what;
    // isPointerOverUI only answers yes or no; raycast also tells which object was hit.
    EXPECT_EQ(Ui::raycast({30, 80}), &hit->gameObject());
}

// Follows a press from touch down to release. The button pressed at the start stays selected, and
// the click depends on where the pointer is, and whether the button is interactable, when the
// touch ends.
TEST_F(UiTest, ButtonClicksOnReleaseOverTheSameButton) {
    Canvas* c = canvas("Canvas");
    Button* b = button("Play", &c->gameObject(), {0, 0}, {60, 30});  // x 70..130, y 35..65
    auto* counter = GameObject::create("Listener")->addComponent<Counter>();
    b->onClick.add(counter, &Counter::hit);
    const Vec2 on{100, 50}, off{20, 90};

    press(on);
    EXPECT_TRUE(Input::uiHasSelection());
    EXPECT_TRUE(b->pressed());
    EXPECT_EQ(Ui::pressedButton(), b);
    release();
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_FALSE(Input::uiHasSelection());

    struct Case {
        const char* what;
        Vec2 down, up;
        bool interactable;
        int clicks;
    };
    const Case cases[] = {{"release elsewhere", on, off, true, 0},
                          {"press elsewhere, release on it", off, on, true, 0},
                          {"not interactable", on, on, false, 0},
                          {"leave and come back", on, on, true, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        counter->clicks = 0;
        b->interactable = k.interactable;
        press(k.down);
        // Only a press that starts on an interactable button selects it, so sliding onto the
        // button from elsewhere cannot click it on release.
        EXPECT_EQ(Input::uiHasSelection(), k.interactable && k.down == on);
        // Applies only to the last case. Off the button the pressed look goes but the selection
        // stays, which is why coming back before the release still clicks.
        if (k.down == k.up && k.interactable) {
            moveTo(off);
            EXPECT_FALSE(b->pressed()) << "no press look while the pointer is off the button";
            EXPECT_TRUE(Input::uiHasSelection());
        }
        // Needed before release(), which has no position of its own. Without it every case would
        // end where it began, or at `off` after the detour above.
        moveTo(k.up);
        release();
        EXPECT_EQ(counter->clicks, k.clicks);
    }
    // Keeps the steps below independent of which case comes last in the table.
    b->interactable = true;

    counter->clicks = 0;
    press(on);
    Input::touchCancel(0);
    frame();
    EXPECT_EQ(counter->clicks, 0) << "a cancelled touch clicks nothing";

    press(on);
    // The flag is read again at the release, so a button switched off in mid-press does not click.
    b->interactable = false;
    release();
    EXPECT_EQ(counter->clicks, 0) << "made not interactable during the press";
    b->interactable = true;

    // A child picture passes its hit to the button; a picture in front blocks it.
    Image* icon = image("Icon", &b->gameObject(), {20, 0}, {10, 10}, {0, 0, 0, 1});
    // Icon is centred 20 to the right of the button's centre, so it covers x 115 to 125 and takes
    // this hit itself.
    press({120, 50});
    release();
    EXPECT_EQ(counter->clicks, 1);
    icon->raycastTarget = false;
    // Alpha 0 makes the cover invisible, but it still blocks: hits depend on raycastTarget, not on
    // colour. It is a later sibling of the button, so it lies in front, over x 70 to 90.
    Image* cover = image("Cover", &c->gameObject(), {-20, 0}, {20, 30}, {0, 0, 0, 0});
    press({80, 50});
    release();
    EXPECT_EQ(counter->clicks, 1);
    cover->gameObject().setActive(false);

    // Handlers die with their owner.
    GameObject::destroy(&counter->gameObject());
    // Destruction lands at the end of a frame, so one must pass before the listener is really
    // gone.
    frame();
    press(on);
    release();
    EXPECT_FALSE(b->onClick.hasListeners());
}

// One click sets off a sound, a particle burst and an animator state. The test then covers
// repeated clicks, disabling, missing targets and a component added before its button.
TEST_F(UiTest, ButtonActionsPlayASoundAnEffectAndAnAnimatorStateOnClick) {
    Canvas* c = canvas("Canvas");
    Button* b = button("Play", &c->gameObject(), {0, 0}, {60, 30});
    auto* sfx = GameObject::create("Sfx")->addComponent<AudioSource>();
    // Keeps the source silent until a click, so whatever it plays later comes from the actions.
    sfx->playOnAwake = false;
    auto own = std::make_shared<AudioClip>("own", std::vector<float>(4410, 0.1f));
    sfx->clip = own;
    auto* fx = GameObject::create("Fx")->addComponent<ParticleSystem>();
    fx->stop();  // it played on being enabled
    // No looping and no steady rate leave a single burst of 5 at time 0, so the particle count
    // tells how often the effect was started.
    fx->looping = false;
    fx->rateOverTime = 0;
    fx->bursts = {ParticleBurst{0, 5}};
    std::string err;
    auto ctl = std::make_shared<AnimatorController>();
    // Idle is added first and is the state the animator starts in, so reaching Spin needs the
    // click.
    for (const char* n : {"Idle", "Spin"}) {
        ctl->clips.push_back(AnimationClip::fromJson(Json::parse(R"({"length": 1, "loop": true})"), n, n, err));
        ASSERT_NE(ctl->clips.back(), nullptr) << err;
    }
    auto* anim = GameObject::create("Kite")->addComponent<Animator>();
    anim->runtimeAnimatorController = ctl;

    auto* actions = b->gameObject().addComponent<ButtonActions>();
    actions->audioSource = sfx;
    actions->clip = std::make_shared<AudioClip>("click", std::vector<float>(4410, 0.1f));
    actions->particles = fx;
    actions->animator = anim;
    actions->animatorState = "Spin";
    AudioSystem* audio = AudioSystem::current();
    ASSERT_NE(audio, nullptr);
    // Counts only one-shots of the "click" clip on this source. The whole play record is scanned
    // each time, so the totals grow through the test: 1, 2, then 3.
    auto clicks = [&] {
        int n = 0;
        for (auto& p : audio->played()) n += p.source == "Sfx" && p.clip == "click" && p.oneShot;
        return n;
    };
    const Vec2 on{100, 50};
    frame();
    EXPECT_EQ(anim->currentState(), "Idle");

    press(on);
    release();
    // Gives the effect and the animator another frame to act on the click before they are read.
    frame();
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(sfx->isPlaying()) << "a one-shot, not the source's own clip";
    EXPECT_EQ(fx->particleCount(), 5);
    EXPECT_EQ(anim->currentState(), "Spin");

    // A click while the effect still emits starts its cycle again: the burst comes once more.
    ASSERT_TRUE(fx->isEmitting());
    press(on);
    release();
    frame();
    EXPECT_EQ(clicks(), 2);
    // The first 5 particles are still alive, and the restart adds 5 without clearing them.
    EXPECT_EQ(fx->particleCount(), 10);

    // Disabled: the button clicks nothing; enabled again: bound once, not twice.
    actions->setEnabled(false);
    press(on);
    release();
    EXPECT_EQ(clicks(), 2);
    actions->setEnabled(true);
    press(on);
    release();
    EXPECT_EQ(clicks(), 3);

    // Without a clip the source plays its own; an inactive effect is left alone; gone targets are fine.
    actions->clip = nullptr;
    fx->gameObject().setActive(false);
    // Called directly, since this part tests what a click does and not how the button reaches it.
    actions->click();
    EXPECT_TRUE(sfx->isPlaying());
    EXPECT_EQ(audio->played().back().clip, "own");
    EXPECT_FALSE(fx->isEmitting());
    GameObject::destroy(&sfx->gameObject());
    GameObject::destroy(&anim->gameObject());
    // Lets both destructions take effect, so the next click meets targets that no longer exist.
    frame();
    actions->click();

    // Added before its Button, it binds when it first runs; on an object with no Button it says so.
    Log::clear();
    // Has the same place and size as Play but is a later sibling, so it is in front and takes the
    // press below.
    auto* late = element("Late", &c->gameObject(), {0, 0}, {60, 30});
    // No Button exists on the object yet, so there is nothing to bind to at this moment.
    auto* lateActions = late->addComponent<ButtonActions>();
    late->addComponent<Image>();
    late->addComponent<Button>();
    auto* target = GameObject::create("Target")->addComponent<AudioSource>();
    target->playOnAwake = false;
    target->clip = own;
    lateActions->audioSource = target;
    GameObject::create("Lonely")->addComponent<ButtonActions>();
    // The late binding and the warning for Lonely both happen in this first frame; the press must
    // come after it.
    frame();
    press(on);
    release();
    EXPECT_TRUE(target->isPlaying());
    EXPECT_TRUE(Log::contains("ButtonActions on \"Lonely\": the object has no Button")) << "warned";
}

TEST_F(UiTest, PressedButtonsShrinkAndDisabledOnesLookGreyed) {
    Canvas* c = canvas("Canvas");
    Button* b = button("Play", &c->gameObject(), {0, 0}, {60, 30});
    b->getComponent<Image>()->color = {1, 0, 0, 1};
    image("Label", &b->gameObject(), {0, 0}, {10, 10}, {0, 0, 1, 1});
    Rect r;
    press({100, 50});
    ASSERT_TRUE(Ui::screenRectOf(b->gameObject(), r));
    // A pressed button is drawn at 0.95 of its size: 57 x 28.5 instead of 60 x 30.
    EXPECT_NEAR(r.w, 60 * 0.95f, 1e-3);
    EXPECT_NEAR(r.h, 30 * 0.95f, 1e-3);
    release();
    ASSERT_TRUE(Ui::screenRectOf(b->gameObject(), r));
    EXPECT_NEAR(r.w, 60, 1e-3);

    Graphics::renderFrame();
    EXPECT_TRUE(near(atScreen(75, 50), kRed));
    EXPECT_TRUE(near(atScreen(100, 50), kBlue));
    b->interactable = false;
    Graphics::renderFrame();
    Rgba8 face = atScreen(75, 50), label = atScreen(100, 50);
    // The face was pure red and the label pure blue. Darkening alone would leave the face's green
    // and the label's red at 0, so values above 0 show a mix towards grey.
    EXPECT_LT(face.r, 200);
    EXPECT_GT(face.g, 40) << "towards grey, not only darker";
    EXPECT_GT(label.r, 20) << "children are greyed too";
}

TEST_F(UiTest, TextIsDrawnWithItsAlignmentAndWeight) {
    Canvas* c = canvas("Canvas");
    Image* panel = image("Panel", &c->gameObject(), {0, 0}, {180, 80}, {1, 1, 1, 1});  // x 10..190, y 10..90
    // The label gets no size of its own. The ranges below fit only if it takes the panel's whole
    // area, so that left and right mean the panel's edges.
    auto* label = GameObject::create("Label", &panel->transform())->addComponent<Text>();
    label->text = "Hello";
    label->fontSize = 30;
    label->color = {0, 0, 0, 1};
    int regular = 0, bold = 0;
    struct Case {
        TextAlignment a;
        // Limits for the mean x of the dark pixels; centred text must balance within 15 pixels of
        // the middle, x 100.
        float minX, maxX;
    };
    const Case cases[] = {{TextAlignment::MiddleLeft, 10, 70}, {TextAlignment::MiddleCenter, 85, 115},
                          {TextAlignment::MiddleRight, 130, 190}};
    for (const Case& k : cases) {
        label->alignment = k.a;
        Graphics::renderFrame();
        int n = 0;
        float cx = darkCentre(10, 10, 190, 90, &n);
        EXPECT_GT(n, 100) << int(k.a);
        EXPECT_GT(cx, k.minX) << int(k.a);
        EXPECT_LT(cx, k.maxX) << int(k.a);
        // Keeps the count of the last case. The bold text is drawn with that same alignment, so
        // only the weight differs between the two counts.
        regular = n;
    }
    label->bold = true;
    Graphics::renderFrame();
    darkCentre(10, 10, 190, 90, &bold);
    EXPECT_GT(bold, regular);
    label->alignment = TextAlignment::UpperCenter;
    Graphics::renderFrame();
    int top = 0, bottom = 0;
    // Rows are counted down from the top here, unlike UI positions, so 10 to 50 is the panel's
    // upper half.
    darkCentre(10, 10, 190, 50, &top);
    darkCentre(10, 50, 190, 90, &bottom);
    // max() keeps the limit at 5 pixels when the lower half has none; otherwise a single dark
    // pixel on top would pass.
    EXPECT_GT(top, 5 * std::max(bottom, 1));
    label->text = "";
    Graphics::renderFrame();
    int none = 0;
    darkCentre(10, 10, 190, 90, &none);
    EXPECT_EQ(none, 0);
}

// The anchors are the safe rectangle as fractions of the 200 x 100 screen: x from 20 to 180 gives
// 0.1 and 0.9, y from 0 to 90 gives 0 and 0.9.
TEST_F(UiTest, SafeAreaSetsThePanelAnchors) {
    Screen::setSafeArea({20, 0, 160, 90});
    Canvas* c = canvas("Canvas");
    auto* panel = GameObject::create("Safe", &c->transform());
    auto* rt = panel->addComponent<RectTransform>();
    // With no extra size the panel matches its anchors exactly; any other value would make it
    // larger or smaller than the safe area.
    rt->sizeDelta = {0, 0};
    panel->addComponent<SafeArea>();
    // No frame has run yet: adding the component is enough to set the anchors.
    EXPECT_EQ(rt->anchorMin, Vec2(0.1f, 0));
    EXPECT_EQ(rt->anchorMax, Vec2(0.9f, 0.9f));
    Rect r;
    ASSERT_TRUE(Ui::screenRectOf(*panel, r));
    EXPECT_EQ(r, (Rect{20, 0, 160, 90}));
    Screen::setSafeArea({0, 10, 200, 90});
    // A change of the safe area while running is picked up within the next frame.
    frame();
    EXPECT_EQ(rt->anchorMin, Vec2(0, 0.1f));
    EXPECT_EQ(rt->anchorMax, Vec2(1, 1));
}

// Scene files name components and fields as text, so a renamed or dropped entry would show only on
// loading. An empty list, as for SafeArea, checks just that the type is known.
TEST(UiFields, RegisteredForSceneFiles) {
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"Canvas", {"sortingOrder", "referenceResolution", "matchWidthOrHeight"}},
        {"RectTransform", {"anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition"}},
        {"Image", {"sprite", "color", "fillAmount", "raycastTarget", "imageType"}},
        {"Button", {"interactable"}},
        {"Text", {"text", "fontSize", "color", "bold", "alignment"}},
        {"SafeArea", {}},
        {"LineRenderer", {"positions", "startWidth", "endWidth", "startColor", "endColor", "sortingLayerName", "sortingOrder"}},
    };
    for (const Case& k : cases) {
        const ComponentType* t = ComponentRegistry::byName(k.type);
        // Must stop the test here, as the loop below goes through the pointer.
        ASSERT_TRUE(t) << k.type;
        for (const char* f : k.fields) EXPECT_TRUE(t->field(f)) << k.type << "." << f;
    }
    Engine e;
    auto* g = GameObject::create("E");
    auto* rt = g->addComponent<RectTransform>();
    // Resolves no object or asset; the fields read below are plain values and need neither.
    struct NoRefs : FieldReader {
        GameObject* resolveObject(const std::string&) override { return nullptr; }
        std::shared_ptr<void> resolveAsset(const std::string&, const std::string&) override { return nullptr; }
    } reader;
    ComponentRegistry::byName("RectTransform")->field("anchoredPosition")->read(*rt, Json::array({12, -4}), reader);
    EXPECT_EQ(g->transform().localPosition(), Vec3(12, -4, 0));
    auto* im = g->addComponent<Image>();
    // Reading from a file goes through the same clamp as the setter: 3.5 becomes 1.
    ComponentRegistry::byName("Image")->field("fillAmount")->read(*im, 3.5, reader);
    EXPECT_EQ(im->fillAmount(), 1);
    auto* t = g->addComponent<Text>();
    // An unknown alignment name is an error for the loader to report, not silently replaced by a
    // default.
    EXPECT_THROW(ComponentRegistry::byName("Text")->field("alignment")->read(*t, "centre", reader), FieldError);
}

namespace {
// Answers to "Play" through the registry of invokable names. Each instance keeps its own count, so
// the test can see which ones were reached.
struct Answering : Component {
    int plays = 0;
    void awake() override {
        registerInvokable("Play", [this] { ++plays; });
    }
};
}  // namespace

// A message goes to every component on the target object that registered the name, not just to the
// first one found.
TEST_F(UiTest, ButtonActionsSendAMessageByNameToEveryComponentThatAnswersIt) {
    Canvas* c = canvas("Canvas");
    Button* b = button("Play", &c->gameObject(), {0, 0}, {60, 30});
    auto* menu = GameObject::create("Menu");
    auto* first = menu->addComponent<Answering>();
    auto* second = menu->addComponent<Answering>();
    auto* actions = b->gameObject().addComponent<ButtonActions>();
    actions->messageTarget = menu;
    actions->message = "Play";
    frame();
    press({100, 50});
    release();
    EXPECT_EQ(first->plays, 1);
    EXPECT_EQ(second->plays, 1);

    // A name nobody answers is reported, and nothing else happens.
    Log::clear();
    // A misspelt name stands for a mistake in scene data: it must leave a log line and call
    // nothing.
    actions->message = "Plya";
    actions->click();
    EXPECT_EQ(first->plays, 1);
    EXPECT_TRUE(Log::contains("nothing on \"Menu\" answers to \"Plya\""));
    // A target that is gone is skipped.
    GameObject::destroy(menu);
    frame();
    // The name is valid again, so the missing target is the only thing this last click has to cope
    // with.
    actions->message = "Play";
    actions->click();
}
