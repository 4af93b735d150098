// The world camera: panning within the background, the claims that stop it, and the zoom fit.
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
double closedFormFit(double start, double aspect) {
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

TEST(FitOnce, SixteenByNineFromFiveEndsNearTwoEightyNineAndTheNextStartReusesIt) {
    {
        gw::World w(false);
        eng::Settings::shared().setFloat("CameraSize", 0);
        w.cam->orthographicSize = 5;
        auto* fit = w.camObj->addComponent<CameraPropertiesCheck>();
        fit->mainCam = w.cam;
        w.begin();
        EXPECT_NEAR(w.cam->orthographicSize, 2.89f, 0.006f);
        EXPECT_GT(w.cam->visibleRect().w, 10.24f - 1e-3f);
    }
    eng::Settings::resetShared();  // read back from the file it was saved to
    float stored = eng::Settings::shared().getFloat("CameraSize");
    ASSERT_NE(stored, 0);
    {
        gw::World w(false);
        w.cam->orthographicSize = 7;
        eng::Screen::setSize(1000, 1000);  // another shape: the stored size is kept as it is
        auto* fit = w.camObj->addComponent<CameraPropertiesCheck>();
        fit->mainCam = w.cam;
        w.begin();
        EXPECT_FLOAT_EQ(w.cam->orthographicSize, stored);
    }
    eng::Settings::shared().setFloat("CameraSize", 0);
}

}  // namespace
