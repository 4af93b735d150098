// The world camera: panning within the background, the claims that stop it, and the zoom fit.
#include <algorithm>
#include <cmath>

#include "engine/services/Settings.h"
#include "game/input/CameraPropertiesCheck.h"
#include "tests/game/GameWorld.h"

namespace {

struct Pan : ::testing::Test {
    gw::World w;
    CameraController* cc = nullptr;
    void SetUp() override {
        cc = w.camObj->addComponent<CameraController>();
        w.begin();
    }
    float camX() const { return w.camObj->transform().position().x; }
    // Drags in screen pixels (the camera moves under the finger, so world points would drift).
    void dragPixels(eng::Vec2 from, eng::Vec2 to) {
        eng::Input::touchDown(0, from);
        w.frames(1);
        eng::Input::touchMove(0, (from + to) * 0.5f);
        w.frames(1);
        eng::Input::touchMove(0, to);
        w.frames(1);
        eng::Input::touchUp(0);
        w.frames(1);
    }
};

TEST_F(Pan, LimitsComeFromTheBackgroundAndTheVisibleWidth) {
    // Background 30 wide at x 0; half the visible width is 2.88 * 16 / 9 = 5.12.
    EXPECT_NEAR(cc->minimum_CameraX, -15 + 5.12f, 1e-4);
    EXPECT_NEAR(cc->maximum_CameraX, 15 - 5.12f, 1e-4);
}

TEST_F(Pan, WorldFollowsTheFingerAndStopsAtTheEdges) {
    dragPixels({900, 300}, {400, 300});  // finger to the left: the camera goes right
    float travel = 500.f / 1280.f * 10.24f;
    EXPECT_NEAR(camX(), travel, 1e-3);
    EXPECT_FLOAT_EQ(w.camObj->transform().position().z, -10);
    EXPECT_FLOAT_EQ(w.camObj->transform().position().y, 0);

    for (int i = 0; i < 6; ++i) dragPixels({100, 300}, {1200, 300});  // far to the right
    EXPECT_NEAR(camX(), cc->minimum_CameraX, 1e-4);
    for (int i = 0; i < 12; ++i) dragPixels({1200, 300}, {100, 300});
    EXPECT_NEAR(camX(), cc->maximum_CameraX, 1e-4);
}

TEST_F(Pan, HeldItemBlocksThePan) {
    Interactable* cup = w.item("Cup", {0, 0, 0});
    w.begin();
    w.down({0, 0, 0});
    ASSERT_EQ(ItemMover::selectedItem.get(), &cup->gameObject());
    EXPECT_TRUE(CameraController::stop);
    w.move({-3, 0, 0});
    w.move({-4, 0, 0});
    EXPECT_FLOAT_EQ(camX(), 0);
    w.up();
    w.seconds(0.1f);
    EXPECT_FALSE(CameraController::stop);
}

TEST_F(Pan, ClaimDuringAPanFreezesItThenItResumesFromTheSameStart) {
    eng::Input::touchDown(0, {900, 300});
    w.frames(1);
    Claim pan = Claim::take(ClaimKind::Pan);
    eng::Input::touchMove(0, {700, 300});
    w.frames(1);
    EXPECT_FLOAT_EQ(camX(), 0);
    pan.release();
    eng::Input::touchMove(0, {650, 300});
    w.frames(1);
    EXPECT_NEAR(camX(), 250.f / 1280.f * 10.24f, 1e-3);
    eng::Input::touchUp(0);
    w.frames(1);
    EXPECT_FALSE(cc->onTouchMove);
}

TEST_F(Pan, PopupAndUiPressesDoNotMoveTheCamera) {
    Claim popup = Claim::take(ClaimKind::UI);
    dragPixels({900, 300}, {300, 300});
    EXPECT_FLOAT_EQ(camX(), 0);
    popup.release();

    w.uiButton(800, 200, 200, 200);
    w.frames(1);
    eng::Input::touchDown(0, {900, 300});
    w.frames(1);
    eng::Input::touchMove(0, {300, 300});  // the finger slides off the button: still no pan
    w.frames(1);
    eng::Input::touchUp(0);
    w.frames(1);
    EXPECT_FLOAT_EQ(camX(), 0);
}

// ---- zoom fit ----

// The walk of the fit in closed form: the first size on the start's 0.01 grid whose visible width
// is above 10.24 (going down), or the last one below it (going up), computed in double. Where the
// target falls exactly on the grid, the walk's float steps decide which side it lands on, so the
// shapes below keep off such ties except for the 16:9 case from 5, whose walk is pinned at 2.89.
// Every other shape is fitted by its height instead: 5.76, what 16:9 shows of the rooms, so the
// walk is the one a 16:9 screen makes whatever the shape.
double closedFormFit(double start, double /*screenAspect*/) {
    const double aspect = 16.0 / 9.0;
    auto width = [aspect](double s) { return 2 * s * aspect; };
    double target = 10.24;
    if (width(start) > target) {
        double k = std::ceil((start - target / (2 * aspect)) / 0.01 - 1e-9);  // steps to width <= target
        return start - (k - 1) * 0.01;
    }
    if (width(start) < target) {
        double k = std::ceil((target / (2 * aspect) - start) / 0.01 - 1e-9);  // steps to width >= target
        return start + (k - 1) * 0.01;
    }
    return start;
}

struct Fit : ::testing::TestWithParam<std::tuple<int, int, float>> {};

TEST_P(Fit, MatchesTheClosedFormAndIsStored) {
    auto [sw, sh, start] = GetParam();
    gw::World w(false);
    eng::Settings::shared().setFloat("CameraSize", 0);
    eng::Screen::setSize(sw, sh);
    w.cam->orthographicSize = start;
    auto* left = eng::GameObject::create("Left");
    auto* right = eng::GameObject::create("Right");
    auto* fit = w.camObj->addComponent<CameraPropertiesCheck>();
    fit->mainCam = w.cam;
    fit->leftSide = &left->transform();
    fit->rightSide = &right->transform();
    w.begin();

    double aspect = double(sw) / double(sh);
    EXPECT_NEAR(w.cam->orthographicSize, closedFormFit(start, aspect), 1e-3) << sw << "x" << sh;
    EXPECT_FLOAT_EQ(CameraPropertiesCheck::cameraSize, w.cam->orthographicSize);
    EXPECT_FLOAT_EQ(eng::Settings::shared().getFloat("CameraSize"), w.cam->orthographicSize);
    eng::Settings::shared().setFloat("CameraSize", 0);
}

INSTANTIATE_TEST_SUITE_P(ScreenShapes, Fit,
                         ::testing::Values(std::make_tuple(1280, 720, 5.f), std::make_tuple(1920, 1080, 2.005f),
                                           std::make_tuple(2400, 1080, 5.f), std::make_tuple(1024, 768, 5.f),
                                           std::make_tuple(2048, 1536, 3.003f), std::make_tuple(720, 1280, 5.f)));

namespace {
// A world whose camera (size 5) is fitted by a CameraPropertiesCheck at its first run.
struct FitWorld {
    gw::World w{false};
    CameraPropertiesCheck* fit = nullptr;
    explicit FitWorld(int sw = 1280, int sh = 720) {
        eng::Screen::setSize(sw, sh);
        w.cam->orthographicSize = 5;
        fit = w.camObj->addComponent<CameraPropertiesCheck>();
        fit->mainCam = w.cam;
    }
};
}  // namespace

TEST(FitOnce, SixteenByNineFromFiveEndsNearTwoEightyNineAndTheNextStartReusesIt) {
    eng::Settings::shared().deleteAll();
    {
        FitWorld f;
        f.w.begin();
        EXPECT_NEAR(f.w.cam->orthographicSize, 2.89f, 0.006f);
        EXPECT_GT(f.w.cam->visibleRect().w, 10.24f - 1e-3f);
    }
    eng::Settings::resetShared();  // read back from the file it was saved to
    float stored = eng::Settings::shared().getFloat("CameraSize");
    ASSERT_NE(stored, 0);
    {
        FitWorld f;
        f.w.cam->orthographicSize = 7;
        f.w.begin();
        EXPECT_FLOAT_EQ(f.w.cam->orthographicSize, stored);
    }
    eng::Settings::shared().deleteAll();
}

TEST(FitOnce, AnotherScreenShapeIsFittedAgainAndStoredForItsShape) {
    eng::Settings::shared().deleteAll();
    float portrait;
    {
        FitWorld f(720, 1280);
        f.w.begin();
        portrait = f.w.cam->orthographicSize;
        // Upright, the room's height fills the screen (a strip of the room, panned sideways).
        EXPECT_NEAR(f.w.cam->visibleRect().h, 5.76f, 0.03f);  // one 0.01 step of the size
        EXPECT_NEAR(eng::Settings::shared().getFloat("CameraSizeShape"), 720.f / 1280.f, 1e-4);
    }
    {
        FitWorld f(1280, 720);  // the same store, now landscape: fitted for this shape
        f.w.begin();
        EXPECT_NEAR(f.w.cam->visibleRect().w, 10.24f, 0.04f);  // one 0.01 step of the size
        EXPECT_NEAR(f.w.cam->orthographicSize, portrait, 0.011f);
        EXPECT_FLOAT_EQ(eng::Settings::shared().getFloat("CameraSize"), f.w.cam->orthographicSize);
        EXPECT_NEAR(eng::Settings::shared().getFloat("CameraSizeShape"), 1280.f / 720.f, 1e-4);
    }
    eng::Settings::shared().deleteAll();
}

TEST(FitOnce, AStoredSizeNoScreenGivesIsFittedAgainWithOneLine) {
    for (float bad : {-5.f, 1e30f, 0.0001f, 400.f}) {
        SCOPED_TRACE(bad);
        eng::Settings::shared().deleteAll();
        eng::Settings::shared().setFloat("CameraSize", bad);
        eng::Settings::shared().setFloat("CameraSizeShape", 1280.f / 720.f);
        FitWorld f;
        f.w.begin();
        EXPECT_NEAR(f.w.cam->visibleRect().w, 10.24f, 0.04f);  // one 0.01 step of the size
        auto& lines = eng::Log::lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("is not one any screen gives") != std::string::npos; }),
                  1);
    }
    eng::Settings::shared().deleteAll();
}

// A room that keeps the ceiling strip for the screen's top controls: on every shape the view is
// the room's 5.76 plus a strip above it that holds the settings gear and the characters' button
// (110 canvas units at 24 from the top edge) whole, also in the open bar's view, which is the
// bar's height taller; the camera rises by half the strip so the room's bottom edge stays the
// screen's. A size stored before the room kept its strip is fitted again.
TEST(FitOnce, ARoomWithTheControlStripShowsItAboveTheRoomOnEveryShape) {
    struct Shape {
        int w, h;
    };
    for (Shape s : {Shape{2400, 1080}, Shape{1280, 720}, Shape{2048, 1536}, Shape{720, 1280}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        eng::Settings::shared().deleteAll();
        FitWorld f(s.w, s.h);
        f.fit->keepsControlStrip = true;
        f.w.begin();
        const eng::Rect view = f.w.cam->visibleRect();
        EXPECT_NEAR(view.y, -CameraPropertiesCheck::kRoomHeight / 2, 0.011f) << "the room's bottom at the screen's";
        EXPECT_NEAR(CameraPropertiesCheck::raisedBy, f.w.cam->transform().position().y, 1e-5);
        const float strip = view.y + view.h - CameraPropertiesCheck::kRoomHeight / 2;
        // The controls' lowest edge, as a share of the screen's height, in the open bar's view.
        const float units = std::sqrt(float(s.w) / 1280.f * float(s.h) / 720.f);
        const float share = (24.f + 110.f) * units / float(s.h);
        EXPECT_GE(strip, share * (view.h + CameraPropertiesCheck::kOpenBarHeight)) << "the strip holds the controls";
        EXPECT_LT(strip, 0.3f * view.h) << "the room keeps most of the screen";
    }
    // Stored for this shape by a fit without the strip (2.89 at 16:9): fitted again.
    eng::Settings::shared().deleteAll();
    eng::Settings::shared().setFloat("CameraSize", 2.89f);
    eng::Settings::shared().setFloat("CameraSizeShape", 1280.f / 720.f);
    FitWorld f;
    f.fit->keepsControlStrip = true;
    f.w.begin();
    EXPECT_GT(f.w.cam->visibleRect().h, CameraPropertiesCheck::kRoomHeight + 1.f);
    EXPECT_FLOAT_EQ(eng::Settings::shared().getFloat("CameraSize"), f.w.cam->orthographicSize);
    eng::Settings::shared().deleteAll();
}

// ---- limits against the fit and reversed bounds ----

TEST(PanLimits, AreTakenAfterTheFitWhateverTheComponentOrder) {
    eng::Settings::shared().deleteAll();
    for (bool controllerFirst : {true, false}) {
        SCOPED_TRACE(controllerFirst);
        gw::World w(false);
        w.cam->orthographicSize = 5;
        CameraController* cc = nullptr;
        if (controllerFirst) cc = w.camObj->addComponent<CameraController>();
        auto* fit = w.camObj->addComponent<CameraPropertiesCheck>();
        fit->mainCam = w.cam;
        if (!controllerFirst) cc = w.camObj->addComponent<CameraController>();
        w.begin();
        float h = w.cam->orthographicSize * 1280.f / 720.f;
        EXPECT_NEAR(cc->minimum_CameraX, -15 + h, 1e-4);
        EXPECT_NEAR(cc->maximum_CameraX, 15 - h, 1e-4);
        eng::Settings::shared().deleteAll();
    }
}

TEST(PanLimits, ABackgroundNarrowerThanTheViewHoldsTheCameraStill) {
    gw::World w(false);
    w.bg->getComponent<eng::SpriteRenderer>()->sprite = gw::box(6, 6);  // 6 wide, 10.24 visible
    auto* cc = w.camObj->addComponent<CameraController>();
    w.begin();
    ASSERT_GT(cc->minimum_CameraX, cc->maximum_CameraX);
    std::vector<float> xs;
    for (auto [from, to] : {std::pair{900.f, 300.f}, std::pair{300.f, 900.f}, std::pair{600.f, 1200.f}}) {
        eng::Input::touchDown(0, {from, 300});
        w.frames(1);
        eng::Input::touchMove(0, {to, 300});
        w.frames(1);
        xs.push_back(w.camObj->transform().position().x);
        eng::Input::touchUp(0);
        w.frames(1);
    }
    for (float x : xs) EXPECT_FLOAT_EQ(x, cc->minimum_CameraX) << "the lower bound wins: the camera stands still";
}

}  // namespace
