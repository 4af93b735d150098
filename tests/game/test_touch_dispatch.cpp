// The touch dispatcher's three events and the small ActionHandler dispatcher.
#include <functional>

#include "game/input/ActionHandler.h"
#include "game/input/TouchController.h"
#include "tests/game/GameWorld.h"

namespace {

// Records what the dispatcher raised, in order.
class EventRecorder : public eng::Component {
public:
    std::vector<std::string> seen;
    eng::Vec3 lastDown{};
    // Listening is tied to being enabled, and each add has its matching remove with the same
    // object and method. The disabled-listener test relies on this pairing.
    void onEnable() override {
        MainScript::OnMouseDown.add(this, &EventRecorder::down);
        MainScript::OnMouseMoved.add(this, &EventRecorder::moved);
        MainScript::OnMouseEnded.add(this, &EventRecorder::ended);
    }
    void onDisable() override {
        MainScript::OnMouseDown.remove(this, &EventRecorder::down);
        MainScript::OnMouseMoved.remove(this, &EventRecorder::moved);
        MainScript::OnMouseEnded.remove(this, &EventRecorder::ended);
    }
    void down(eng::Vec3 p) {
        seen.push_back("down");
        lastDown = p;
    }
    void moved() { seen.push_back("moved"); }
    void ended() { seen.push_back("ended"); }
};

struct Dispatch : ::testing::Test {
    // These tests feed raw touches to the input system and step the frames themselves, so
    // positions are screen pixels, not the world points that w.down() takes elsewhere.
    gw::World w{false};
    EventRecorder* rec = nullptr;
    void SetUp() override {
        // Created before w.begin(), so the recorder is there before the first touch.
        rec = eng::GameObject::create("Recorder")->addComponent<EventRecorder>();
        w.begin();
    }
};

TEST_F(Dispatch, PressMoveStillAndReleaseRaiseOneEventPerFrame) {
    eng::Input::touchDown(0, {100, 200});
    w.frames(1);
    eng::Input::touchMove(0, {140, 200});
    w.frames(1);
    w.frames(3);  // finger held still: nothing
    eng::Input::touchUp(0);
    w.frames(1);
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"down", "moved", "ended"}));
    // The press event carries the screen position unchanged, with z 0; turning it into a world
    // point is left to the listener.
    EXPECT_EQ(rec->lastDown, (eng::Vec3{100, 200, 0}));
}

TEST_F(Dispatch, PressOnUiRaisesNoPressButMovesAndReleaseStillCome) {
    w.uiButton(0, 0, 50, 50);
    w.frames(1);
    // The press lies on the button and the move then leaves it: only the press is held back, the
    // rest of the touch is still reported.
    eng::Input::touchDown(0, {20, 20});
    w.frames(1);
    eng::Input::touchMove(0, {300, 20});
    w.frames(1);
    eng::Input::touchUp(0);
    w.frames(1);
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"moved", "ended"}));
}

TEST_F(Dispatch, CancelledTouchEndsLikeAReleaseAndSecondFingerIsIgnored) {
    eng::Input::touchDown(0, {100, 100});
    w.frames(1);
    eng::Input::touchCancel(0);
    w.frames(1);
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"down", "ended"}));
    // Starts the list over with one entry in place of the first touch, so the next press must make
    // it exactly two. Anything raised by the second finger's press, move or release would make the
    // list longer.
    rec->seen = {"down"};

    // The dispatcher starts with multi-touch off, as the next test checks, so a second finger has
    // to be allowed first.
    eng::Input::setMultiTouchEnabled(true);
    eng::Input::touchDown(0, {100, 100});
    w.frames(1);
    eng::Input::touchDown(1, {500, 500});
    w.frames(1);
    eng::Input::touchMove(1, {520, 500});
    w.frames(1);
    eng::Input::touchUp(1);
    w.frames(1);
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"down", "down"}));
    eng::Input::touchUp(0);
    w.frames(1);
    EXPECT_EQ(rec->seen.back(), "ended");
}

TEST_F(Dispatch, PublishesHalfTheBackgroundHeightAndTheMultiTouchSetting) {
    EXPECT_FLOAT_EQ(MainScript::maxHeightFromCenter, 3.f);
    EXPECT_EQ(MainScript::instance.get(), w.mainScript);
    EXPECT_FALSE(eng::Input::multiTouchEnabled());

    // The next scene's dispatcher has no background: it does not keep this one's height.
    gw::spawn("NextScenesDispatcher", nullptr, [](eng::GameObject& g) { g.addComponent<MainScript>(); });
    EXPECT_FLOAT_EQ(MainScript::maxHeightFromCenter, 0.f);
}

TEST_F(Dispatch, ListenerThatIsDisabledHearsNothing) {
    // Disabling runs onDisable, which takes the recorder off all three events.
    rec->setEnabled(false);
    eng::Input::touchDown(0, {100, 100});
    w.frames(1);
    EXPECT_TRUE(rec->seen.empty());
}

// ---- TouchController ----

struct Picking : ::testing::Test {
    gw::World w{false};
    std::vector<std::string> calls;
    // Makes a touchable object with one box and one sprite per entry of `orders`: the first sprite
    // on the object itself, the others on children. Each callback logs the name with its event, so
    // `calls` shows both who was chosen and in what order things happened.
    eng::GameObject* target(const std::string& name, eng::Vec3 pos, std::vector<int> orders, bool dragable = false) {
        auto* g = eng::GameObject::create(name);
        g->transform().setPosition(pos);
        gw::addBox(*g, 1, 1);
        for (size_t i = 0; i < orders.size(); ++i) {
            auto* part = i == 0 ? g : eng::GameObject::create(name + "Part", &g->transform());
            gw::addSprite(*part, 1, 1, orders[i]);
        }
        auto* h = g->addComponent<ActionHandler>();
        h->isDragable = dragable;
        h->OnMouseDown = [this, name] { calls.push_back(name + ".down"); };
        h->OnMouseDrag = [this, name] { calls.push_back(name + ".drag"); };
        h->OnMouseUp = [this, name] { calls.push_back(name + ".up"); };
        return g;
    }
    TouchController* tc = nullptr;
    void SetUp() override { tc = eng::GameObject::create("TouchController")->addComponent<TouchController>(); }
};

TEST_F(Picking, EqualScoresGoToTheFirstColliderAndHeldFramesDrag) {
    target("A", {0, 0, 0}, {2, 5}, true);
    target("B", {0.2f, 0, 0}, {5});
    w.begin();
    // x 0.1 is inside both boxes (A spans -0.5 to 0.5, B -0.3 to 0.7). Going by the highest sprite
    // order, A's 2 and 5 and B's 5 tie at 5, and the tie goes to A.
    w.down({0.1f, 0, 0});
    ASSERT_TRUE(tc->SelectedItem);
    EXPECT_EQ(tc->SelectedItem->name, "A");
    // Two held frames give two drags; the press and release frames add none of their own.
    w.frames(2);
    w.up();
    EXPECT_EQ(calls, (std::vector<std::string>{"A.down", "A.drag", "A.drag", "A.up"}));
    EXPECT_FALSE(tc->SelectedItem);
    EXPECT_TRUE(eng::Log::contains("Object Selected A"));
}

TEST_F(Picking, ObjectsDrawnAtZeroOrBelowAreNeverChosen) {
    // The best of its orders is 0, which is still not enough: a sprite must be drawn above 0 to be
    // picked.
    target("Flat", {0, 0, 0}, {0, -3});
    w.begin();
    w.down({0, 0, 0});
    EXPECT_FALSE(tc->SelectedItem);
    EXPECT_TRUE(eng::Log::contains("Nothing Selected "));
    w.up();
    EXPECT_TRUE(calls.empty());
}

TEST_F(Picking, StoppedControllerIgnoresThePointer) {
    target("A", {0, 0, 0}, {4});
    w.begin();
    // The target's order of 4 would otherwise make it a valid pick, so the empty list comes from
    // the stop flag alone.
    TouchController::IsStop = true;
    w.down({0, 0, 0});
    w.up();
    EXPECT_TRUE(calls.empty());
}

}  // namespace
