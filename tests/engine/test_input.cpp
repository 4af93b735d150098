#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

using namespace eng;

namespace {

class InputTest : public ::testing::Test {
protected:
    Engine engine;
    void frame() { engine.step(1.f / 60); }
    static TouchPhase phase0() { return Input::getTouch(0).phase; }
};

// One frame of the primary pointer as a mouse button: down / held / up.
std::string mouse() {
    std::string s;
    s += Input::getMouseButtonDown() ? "D" : "-";
    s += Input::getMouseButton() ? "H" : "-";
    s += Input::getMouseButtonUp() ? "U" : "-";
    return s;
}

TEST_F(InputTest, TouchPhasesFollowTheFinger) {
    Input::touchDown(3, {100, 200});
    EXPECT_EQ(Input::touchCount(), 0);  // queued until the next frame starts
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::getTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, (Vec2{100, 200}));
    EXPECT_EQ(t.deltaPosition, (Vec2{}));
    EXPECT_EQ(mouse(), "DH-");
    EXPECT_EQ(Input::mousePosition(), (Vec3{100, 200, 0}));

    frame();
    EXPECT_EQ(phase0(), TouchPhase::Stationary);
    EXPECT_EQ(mouse(), "-H-");

    Input::touchMove(3, {110, 190});
    Input::touchMove(3, {120, 180});
    frame();
    EXPECT_EQ(phase0(), TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, (Vec2{20, -20}));
    EXPECT_EQ(Input::mousePosition(), (Vec3{120, 180, 0}));

    Input::touchMove(3, {120, 180});  // reported, but not moved
    frame();
    EXPECT_EQ(phase0(), TouchPhase::Stationary);

    Input::touchUp(3);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(phase0(), TouchPhase::Ended);
    EXPECT_EQ(mouse(), "--U");

    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(mouse(), "---");
    EXPECT_EQ(Input::mousePosition(), (Vec3{120, 180, 0}));  // stays where the pointer was
}

TEST_F(InputTest, ATapWithinOneFrameIsNeverLost) {
    Input::touchDown(0, {5, 5});
    Input::touchMove(0, {6, 6});
    Input::touchUp(0);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(phase0(), TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).position, (Vec2{6, 6}));
    EXPECT_EQ(mouse(), "DH-");
    frame();
    EXPECT_EQ(phase0(), TouchPhase::Ended);
    EXPECT_EQ(mouse(), "--U");
    frame();
    EXPECT_EQ(Input::touchCount(), 0);

    // The same finger lifting and landing again within a frame: the new touch starts a frame later.
    Input::touchDown(0, {1, 1});
    frame();
    Input::touchUp(0);
    Input::touchDown(0, {50, 50});
    frame();
    EXPECT_EQ(phase0(), TouchPhase::Ended);
    frame();
    EXPECT_EQ(phase0(), TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).position, (Vec2{50, 50}));
    EXPECT_EQ(mouse(), "DH-");
}

TEST_F(InputTest, ACancelledTouchIsReportedOnceThenGone) {
    Input::touchDown(0, {5, 5});
    frame();
    Input::touchCancel(0);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(phase0(), TouchPhase::Canceled);
    EXPECT_EQ(mouse(), "--U");  // the button cannot stay down
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    // Events for a finger that is gone do nothing.
    Input::touchMove(0, {9, 9});
    Input::touchUp(0);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(mouse(), "---");
}

TEST_F(InputTest, TwoFingersWithAndWithoutMultiTouch) {
    Input::touchDown(1, {10, 10});
    frame();
    Input::touchDown(2, {20, 20});
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).fingerId, 1);
    EXPECT_EQ(Input::getTouch(1).fingerId, 2);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(mouse(), "-H-");  // the primary pointer stays the first finger
    Input::touchUp(1);
    Input::touchMove(2, {30, 30});
    frame();
    EXPECT_EQ(mouse(), "--U");
    frame();
    // The second finger was down already: it does not become a new press.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 2);
    EXPECT_EQ(mouse(), "---");
    EXPECT_EQ(Input::mousePosition(), (Vec3{10, 10, 0}));
    Input::touchUp(2);
    frame();
    frame();

    Input::setMultiTouchEnabled(false);
    Input::touchDown(1, {10, 10});
    frame();
    Input::touchDown(2, {20, 20});
    frame();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 1);
    Input::touchUp(1);
    frame();
    frame();
    // The refused finger stays refused until it lifts, even with the first one gone.
    Input::touchMove(2, {25, 25});
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    Input::touchUp(2);
    Input::touchDown(2, {40, 40});
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(phase0(), TouchPhase::Began);
    EXPECT_EQ(mouse(), "DH-");
}

TEST_F(InputTest, ANewFirstTouchRightAfterTheLastOnePressesOnTheNextFrame) {
    Input::touchDown(1, {10, 10});
    frame();
    Input::touchUp(1);
    Input::touchDown(2, {20, 20});
    frame();
    EXPECT_EQ(mouse(), "--U");
    EXPECT_EQ(Input::touchCount(), 2);
    frame();
    EXPECT_EQ(mouse(), "DH-");
    EXPECT_EQ(Input::mousePosition(), (Vec3{20, 20, 0}));

    // With multi-touch off the second finger waits a frame, so only one touch is ever seen.
    Input::touchUp(2);
    frame();
    frame();
    Input::setMultiTouchEnabled(false);
    Input::touchDown(1, {10, 10});
    frame();
    Input::touchUp(1);
    Input::touchDown(2, {20, 20});
    frame();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(phase0(), TouchPhase::Ended);
    frame();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 2);
    EXPECT_EQ(phase0(), TouchPhase::Began);
    EXPECT_EQ(mouse(), "DH-");
}

TEST_F(InputTest, BackKeyDownHeldUp) {
    auto back = [] {
        return std::string(Input::backKeyDown() ? "D" : "-") + (Input::backKey() ? "H" : "-") + (Input::backKeyUp() ? "U" : "-");
    };
    Input::backKeyEvent(true);
    frame();
    EXPECT_EQ(back(), "DH-");
    Input::backKeyEvent(true);  // repeats while held change nothing
    frame();
    EXPECT_EQ(back(), "-H-");
    Input::backKeyEvent(false);
    frame();
    EXPECT_EQ(back(), "--U");
    frame();
    EXPECT_EQ(back(), "---");
    Input::backKeyEvent(true);
    Input::backKeyEvent(false);
    frame();
    EXPECT_EQ(back(), "DH-");
    frame();
    EXPECT_EQ(back(), "--U");
}

TEST_F(InputTest, AForgottenBackKeyReadsUpAndItsReleaseIsDropped) {
    auto back = [] {
        return std::string(Input::backKeyDown() ? "D" : "-") + (Input::backKey() ? "H" : "-") + (Input::backKeyUp() ? "U" : "-");
    };
    // Held when forgotten, released frames later; and pressed and released within one frame.
    for (bool sameFrame : {false, true}) {
        SCOPED_TRACE(sameFrame ? "press and release in one frame" : "held");
        Input::backKeyEvent(true);
        if (sameFrame) Input::backKeyEvent(false);
        frame();
        EXPECT_EQ(back(), "DH-");
        Input::forgetBackKey();
        EXPECT_EQ(back(), "D--");
        if (!sameFrame) {
            frame();
            EXPECT_EQ(back(), "---");
            Input::backKeyEvent(false);
        }
        frame();
        EXPECT_EQ(back(), "---");
        frame();
        EXPECT_EQ(back(), "---");
    }
    // The next press is a press again.
    Input::backKeyEvent(true);
    frame();
    EXPECT_EQ(back(), "DH-");
}

TEST_F(InputTest, UiQueriesAnswerNoUntilInstalled) {
    Input::touchDown(0, {50, 60});
    frame();
    EXPECT_FALSE(Input::isPointerOverUI());
    EXPECT_FALSE(Input::uiHasSelection());
    Input::setPointerOverUiQuery([](Vec2 p) { return p.x < 100; });
    Input::setUiSelectedQuery([] { return true; });
    EXPECT_TRUE(Input::isPointerOverUI());
    EXPECT_FALSE(Input::isPointerOverUI({150, 60}));
    EXPECT_TRUE(Input::uiHasSelection());
    // A touch that began over the UI keeps its phases: only its owner decides to ignore it.
    Input::touchMove(0, {150, 60});
    frame();
    EXPECT_EQ(phase0(), TouchPhase::Moved);
    EXPECT_FALSE(Input::isPointerOverUI());
    Input::reset();  // keeps the queries
    EXPECT_TRUE(Input::uiHasSelection());
}

TEST(InputEngine, ANewEngineStartsWithCleanInput) {
    {
        Engine first;
        Input::setMultiTouchEnabled(false);
        Input::setUiSelectedQuery([] { return true; });
        Input::touchDown(0, {1, 1});
        first.step(1.f / 60);
        Input::touchDown(1, {2, 2});  // still queued when the engine goes
        Input::backKeyEvent(true);
    }
    Engine second;
    second.step(1.f / 60);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::backKey());
    EXPECT_TRUE(Input::multiTouchEnabled());
    EXPECT_FALSE(Input::uiHasSelection());
    EXPECT_EQ(mouse(), "---");
}

}  // namespace
