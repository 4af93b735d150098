// Animations that placing starts: the area's own, an owning character's, the item's, and the
// instrument spot that makes a character play.
#include "engine/anim/Animator.h"
#include "engine/tween/Tween.h"
#include "game/items/PlacingObjectDataEventHandler.h"
#include "tests/game/GameWorld.h"

namespace {

std::shared_ptr<eng::AnimationClip> clip(const std::string& name) {
    auto c = std::make_shared<eng::AnimationClip>();
    c->name_ = name;
    c->loop = true;
    return c;
}

eng::Animator* animate(eng::GameObject& g, std::vector<std::string> states) {
    auto ctrl = std::make_shared<eng::AnimatorController>();
    ctrl->name_ = g.name + "Controller";
    for (auto& s : states) ctrl->clips.push_back(clip(s));
    auto* a = g.addComponent<eng::Animator>();
    a->runtimeAnimatorController = ctrl;
    return a;
}

// A character as far as areas are concerned: it is told which animation it plays.
class Owner : public Interactable, public CharacterRole {
public:
    std::string told;
    bool isInCharacterBar() const override { return false; }
    void setAnimationName(const std::shared_ptr<eng::AnimationClip>& c) override { told = c ? c->name() : "none"; }
    const std::vector<std::shared_ptr<eng::AudioClip>>& pickUpVoices() const override { return voices; }
    std::vector<std::shared_ptr<eng::AudioClip>> voices;
};

struct PlacingAnimation : ::testing::Test {
    gw::World w;
    void SetUp() override { w.ground("Floor", {0, -2.2f, 0}, 30, 0.4f); }

    // A character standing at (2, 0), with an animator of these states (none given: no animator).
    static Owner* spawnKid(const std::vector<std::string>& states) {
        Owner* kid = nullptr;
        gw::spawn("Kid", nullptr, [&](eng::GameObject& g) {
            g.transform().setLocalPosition({2, 0, 0});
            gw::addSprite(g, 1, 2, 5);
            gw::addBox(g, 1, 2);
            if (!states.empty()) animate(g, states);
            kid = g.addComponent<Owner>();
        });
        return kid;
    }
    // An owner's hand at `at` below `parent`, holding at one point, "Grip"; `fill` finishes it
    // before it wakes.
    template <class F>
    static PlacingObjectData* spawnHand(eng::Transform* parent, eng::Vec3 at, F&& fill) {
        PlacingObjectData* hand = nullptr;
        gw::spawn("Hand", parent, [&](eng::GameObject& g) {
            g.transform().setLocalPosition(at);
            gw::addBox(g, 0.6f, 0.6f);
            hand = g.addComponent<PlacingObjectData>();
            hand->UseAnimattorOfParent = true;
            auto pt = eng::GameObject::createDetached("Grip");
            hand->arrayOfPoints.emplace_back(&pt->transform());
            eng::Transform* grip = &pt->transform();
            g.adoptChild(std::move(pt));
            fill(*hand, *grip);
        });
        return hand;
    }
};

TEST_F(PlacingAnimation, HandOfACharacterMakesItHoldTheGuitarUntilItIsTakenAway) {
    Owner* kid = spawnKid({"Idle", "HoldGuitar"});
    eng::Animator* kidAnim = kid->getComponent<eng::Animator>();
    PlacingObjectData* hand = spawnHand(&kid->transform(), {0.5f, 0, 0}, [&](PlacingObjectData& h, eng::Transform&) {
        h.MyParent = kidAnim;
        h.clipToPlay = kidAnim->runtimeAnimatorController->clips[1];
        h.isManualMode = true;
        h.sortingOrderOfPlacingObject = 30;
    });
    Interactable* guitar = w.item("Guitar", {-3, -1.8f, 0});
    gw::World::allow(guitar, hand);
    w.begin();
    EXPECT_EQ(kidAnim->currentState(), "Idle");

    w.drag({-3, -1.8f, 0}, {2.5f, 0, 0});
    EXPECT_EQ(guitar->transform().parent(), &hand->arrayOfPoints[0]->transform());
    EXPECT_EQ(kidAnim->currentState(), "HoldGuitar");
    EXPECT_FALSE(hand->ForOnceTimeCalling);
    EXPECT_FALSE(kid->isAllowToChangeAnimation);
    EXPECT_FALSE(ItemMover::stop);

    w.drag({2.5f, 0, 0}, {-3, -2.1f, 0});  // taken away
    EXPECT_EQ(kidAnim->currentState(), "Idle");
    EXPECT_TRUE(hand->ForOnceTimeCalling);
    EXPECT_TRUE(kid->isAllowToChangeAnimation);
    EXPECT_EQ(kid->told, "Idle");
}

TEST_F(PlacingAnimation, ACharacterThatStartsHoldingSomethingLetsGoWhenItIsTakenAway) {
    Owner* kid = spawnKid({"Idle", "HoldGuitar"});
    eng::Animator* kidAnim = kid->getComponent<eng::Animator>();
    Interactable* guitar = nullptr;
    PlacingObjectData* hand = spawnHand(&kid->transform(), {0.5f, 0, 0}, [&](PlacingObjectData& h, eng::Transform& grip) {
        h.MyParent = kidAnim;
        h.clipToPlay = kidAnim->runtimeAnimatorController->clips[1];
        guitar = w.item("Guitar", {0, 0, 0}, 0.8f, 0.8f, 10, &grip);  // in the hand from the start, in front
        guitar->transform().setLocalPosition({0, 0, 0});
        guitar->ChildOfPAO = true;
    });
    w.begin();
    w.frames(1);
    ASSERT_NEAR(guitar->transform().position().x, 2.5f, 1e-4);
    EXPECT_EQ(kidAnim->currentState(), "HoldGuitar");
    EXPECT_FALSE(hand->ForOnceTimeCalling) << "the first run must not undo what the enable step found";

    w.drag({2.5f, 0, 0}, {-3, -2.1f, 0});
    ASSERT_NE(guitar->transform().parent(), &hand->arrayOfPoints[0]->transform()) << "the guitar was taken away";
    EXPECT_EQ(kidAnim->currentState(), "Idle");
    EXPECT_TRUE(hand->ForOnceTimeCalling);
    EXPECT_TRUE(kid->isAllowToChangeAnimation);
    EXPECT_EQ(kid->told, "Idle");
}

TEST_F(PlacingAnimation, MissingAnimatorsSkipOnlyTheStepsThatNeedThem) {
    Owner* kid = spawnKid({});  // a character without an animator
    // An owner's hand whose owner is not set.
    PlacingObjectData* hand =
        spawnHand(nullptr, {-2, 0, 0}, [](PlacingObjectData& h, eng::Transform&) { h.clipToPlay = clip("Hold"); });
    Interactable* cup = w.item("Cup", {-3, -1.8f, 0});
    gw::World::allow(cup, hand);
    w.begin();

    w.down({2, 0, 0});
    ASSERT_EQ(ItemMover::selectedItem.get(), &kid->gameObject());
    EXPECT_EQ(kid->told, "");  // no clip to hand over: not told anything
    w.up();
    w.seconds(0.7f);

    w.drag({-3, -1.8f, 0}, {-2, 0, 0});
    ASSERT_EQ(cup->transform().parent(), hand->arrayOfPoints[0].get());
    EXPECT_FALSE(hand->ForOnceTimeCalling);  // the latch is the area's own, owner or not
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(PlacingAnimation, AreaThatAnimatesTheItemTakesItOnThePointAtOnceAndFreesTheLock) {
    PlacingObjectData* swing = w.area("Swing", {0, 0, 0}, 2, 1, {{0.5f, 0.2f, 0}});
    eng::Animator* swingAnim = animate(swing->gameObject(), {"Still", "Swinging"});
    Interactable* teddy = w.item("Teddy", {-3, -1.8f, 0});
    teddy->animationToTrigger = swingAnim->runtimeAnimatorController->clips[1];
    gw::World::allow(teddy, swing);
    int placed = 0;
    swing->OnObjectPlaced.add(swing, 1, [&placed](eng::Transform*) { ++placed; });
    w.begin();
    w.drag({-3, -1.8f, 0}, {0, 0, 0}, 0.05f);
    EXPECT_EQ(teddy->transform().parent(), &swing->arrayOfPoints[0]->transform());
    EXPECT_EQ(teddy->transform().localPosition(), (eng::Vec3{0, 0, 0}));
    EXPECT_EQ(swingAnim->currentState(), "Swinging");
    EXPECT_FALSE(ItemMover::stop);  // this path settles at once
    w.seconds(0.5f);
    EXPECT_EQ(placed, 0);  // the move never completes
    EXPECT_EQ(teddy->transform().localPosition(), (eng::Vec3{0, 0, 0}));
    // Nothing of it is left on the item: a later kill with completions raises no stale placed
    // event, and a new carry keeps its drag lock.
    EXPECT_EQ(eng::Tweens::countFor(&teddy->transform()), 0);
    w.down({0.5f, 0.2f, 0});
    ASSERT_EQ(ItemMover::selectedItem.get(), &teddy->gameObject());
    eng::Tweens::killAll(&teddy->transform(), true);
    EXPECT_EQ(placed, 0);
    EXPECT_TRUE(ItemMover::stop);
    w.up();
    w.seconds(0.5f);
}

TEST_F(PlacingAnimation, FreeAreaPlaysTheItemsOwnAnimation) {
    PlacingObjectData* table = w.area("Table", {0, 0, 0}, 3, 1);
    Interactable* clockItem = w.item("Clock", {-3, -1.8f, 0});
    eng::Animator* ring = animate(clockItem->gameObject(), {"Tick", "Ring"});
    clockItem->animationToTrigger = ring->runtimeAnimatorController->clips[1];
    gw::World::allow(clockItem, table);
    w.begin();
    w.drag({-3, -1.8f, 0}, {0.5f, 0, 0});
    EXPECT_EQ(clockItem->transform().parent(), &table->transform());
    EXPECT_EQ(ring->currentState(), "Ring");
}

TEST_F(PlacingAnimation, InstrumentSpotMakesTheCharacterPlayWhileTheInstrumentLiesThere) {
    auto* player = eng::GameObject::create("Player");
    eng::Animator* anim = animate(*player, {"Idle", "PlayGuitar", "PlayBaja", "Ideal Position"});
    auto* stage = eng::GameObject::create("Stage");
    auto* handler = stage->addComponent<PlacingObjectDataEventHandler>();
    handler->character = player;
    auto* spot = eng::GameObject::create("Spot", &stage->transform());
    w.begin();
    w.frames(2);
    EXPECT_EQ(anim->currentState(), "Idle");  // an empty spot at the start asks for nothing

    auto* drum = eng::GameObject::create("Drum", &spot->transform());
    w.frames(2);
    EXPECT_EQ(anim->currentState(), "Idle");  // not an instrument it knows
    drum->transform().setParent(nullptr);

    auto* guitar = eng::GameObject::create("Guitar", &spot->transform());
    w.frames(3);
    EXPECT_EQ(anim->currentState(), "PlayGuitar");
    float t = anim->stateTime();
    EXPECT_GT(t, 0);  // asked for every frame, yet it keeps playing rather than restarting
    guitar->transform().setParent(nullptr);
    w.frames(1);
    EXPECT_EQ(anim->currentState(), "Ideal Position");

    eng::GameObject::create("Baja", &spot->transform());
    w.frames(1);
    EXPECT_EQ(anim->currentState(), "PlayBaja");
}

}  // namespace
