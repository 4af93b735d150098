// Picking an item up and carrying it: which item, the claims, the drag layer, clamping and scaling.
#include "tests/game/GameWorld.h"

namespace {

struct Mover : ::testing::Test {
    gw::World w;
    eng::GameObject* floor = nullptr;
    void SetUp() override { floor = w.ground("Floor", {0, -2.2f, 0}, 30, 0.4f); }
    eng::GameObject* held() const { return ItemMover::selectedItem.get(); }
};

TEST_F(Mover, PicksTheItemWithTheHighestTappingOrderAndTheFirstOfEqualOnes) {
    Interactable* back = w.item("Back", {0, 0, 0}, 1, 1, 3);
    Interactable* front = w.item("Front", {0.2f, 0, 0}, 1, 1, 6);
    w.begin();
    w.down({0.1f, 0, 0});
    EXPECT_EQ(held(), &front->gameObject());
    w.up();
    w.seconds(1);

    // Equal values: the first collider the query returns (creation order).
    front->ChangeMySortingOrderAccordingToGround(3, "Default");
    back->ChangeMySortingOrderAccordingToGround(3, "Default");
    w.down({0.1f, 0, 0});
    EXPECT_EQ(held(), &back->gameObject());
    w.up();
    w.seconds(1);
}

TEST_F(Mover, NonDraggableItemInFrontIsPassedOver) {
    Interactable* below = w.item("Below", {0, 0, 0}, 1, 1, 1);
    Interactable* wall = w.item("Poster", {0, 0, 0}, 1, 1, 9);
    wall->isAllowToDrag = false;
    w.begin();
    w.down({0, 0, 0});
    EXPECT_EQ(held(), &below->gameObject());
}

TEST_F(Mover, PickUpClaimsTheTouchDetachesAndMovesEveryActivePartToTheDragLayer) {
    auto* shelf = eng::GameObject::create("Shelf");
    shelf->transform().setPosition({1, 1, 0});
    shelf->transform().setLocalScale({2, 2, 1});
    Interactable* cup = w.item("Cup", {1, 1, 0}, 0.8f, 0.8f, 2, &shelf->transform());
    auto* handle = eng::GameObject::create("Handle", &cup->transform());
    gw::addSprite(*handle, 0.2f, 0.2f, 3);
    auto* hidden = eng::GameObject::create("Steam", &cup->transform());
    auto* steamSprite = gw::addSprite(*hidden, 0.2f, 0.2f, 4);
    hidden->setActive(false);
    auto* glow = eng::GameObject::create("Glow");
    glow->setActive(false);
    cup->ObjectToTurnOnTap = glow;
    int downs = 0;
    cup->OnTouchDown.add(cup, 1, [&downs] { ++downs; });
    cup->ChildOfPAO = true;
    w.begin();

    w.down({1, 1, 0});
    ASSERT_EQ(held(), &cup->gameObject());
    EXPECT_TRUE(ItemMover::stop);
    EXPECT_TRUE(CameraController::stop);
    EXPECT_EQ(cup->transform().parent(), nullptr);
    EXPECT_EQ(cup->transform().localScale(), cup->originalScale * w.mover->liftScale);  // lifted
    EXPECT_EQ(ItemMover::previousPosition, (eng::Vec3{1, 1, 0}));
    EXPECT_EQ(downs, 1);
    EXPECT_FALSE(cup->ChildOfPAO);
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_EQ(cup->getComponent<eng::SpriteRenderer>()->sortingLayerName, "Drag_Layer");
    EXPECT_EQ(handle->getComponent<eng::SpriteRenderer>()->sortingLayerName, "Drag_Layer");
    EXPECT_EQ(steamSprite->sortingLayerName, "Default");  // inactive parts are left alone
    EXPECT_EQ(gw::World::orders(cup->gameObject()), (std::vector<int>{2, 3, 4}));  // orders kept

    // A second press while one is held or settling picks nothing.
    w.up();
    w.seconds(0.03f);
    EXPECT_EQ(held(), &cup->gameObject());  // the drop waits 0.05 s
    w.seconds(0.02f);
    EXPECT_EQ(held(), nullptr);
    EXPECT_FALSE(glow->activeSelf());
}

TEST_F(Mover, PressWhileTheLockIsSetPicksNothingButTheReleaseStillFreesThePan) {
    w.item("Cup", {0, 0, 0});
    w.begin();
    Claim drag = Claim::take(ClaimKind::Drag);  // a locker's press, say
    w.down({0, 0, 0});
    EXPECT_EQ(held(), nullptr);
    w.up();
    w.seconds(0.1f);
    EXPECT_FALSE(CameraController::stop);
    EXPECT_TRUE(ItemMover::stop);  // only a drop releases the drag lock
}

TEST_F(Mover, TheReleaseRoutineDropsOnlyTheItemOfItsOwnRelease) {
    Interactable* cup = w.item("Cup", {0, 0, 0});
    Interactable* ball = w.item("Ball", {3, 0, 0});
    w.begin();

    // A tap on nothing, then the cup pressed within the 50 ms: the tap's routine leaves it held.
    w.down({-3, 1.5f, 0});
    w.up();
    w.down({0, 0, 0});
    ASSERT_EQ(held(), &cup->gameObject());
    w.seconds(0.1f);
    EXPECT_EQ(held(), &cup->gameObject());
    EXPECT_TRUE(CameraController::stop) << "the carry keeps its pan lock";
    w.move({-1, -1, 0});
    w.up();
    w.seconds(0.7f);
    EXPECT_EQ(held(), nullptr);
    EXPECT_EQ(cup->transform().parent(), floor->transform().parent());
    EXPECT_FALSE(CameraController::stop);

    // Something takes the ball in those 50 ms (as the character bar takes a character dropped on
    // it): the routine drops nothing, and still lets go of the pan lock.
    w.down({3, 0, 0});
    ASSERT_EQ(held(), &ball->gameObject());
    w.up();
    ItemMover::selectedItem = nullptr;
    w.seconds(0.1f);
    EXPECT_EQ(ball->transform().parent(), nullptr) << "not dropped";
    EXPECT_FALSE(CameraController::stop);
}

TEST_F(Mover, ANewTouchWithinTheFiftyMillisecondsDoesNotCarryTheItemJustLetGo) {
    Interactable* cup = w.item("Cup", {0, 0, 0});
    w.mover->isScalingEffectUse = false;
    w.begin();
    w.down({0, 0, 0});
    w.move({1, -0.5f, 0});
    w.up();
    // Another finger comes down at once, far away, and moves on before the cup's drop.
    w.down({-4, 1, 0});
    w.move({-5, 2, 0});
    EXPECT_NEAR(cup->transform().position().x, 1, 1e-3) << "the cup stays where it was let go";
    EXPECT_NEAR(cup->transform().position().y, -0.5f, 1e-3);
    w.up();
    w.seconds(0.7f);
    EXPECT_EQ(held(), nullptr);
    EXPECT_NEAR(cup->transform().position().x, 1, 1e-3) << "and lands there";
    EXPECT_FALSE(ItemMover::stop);
    EXPECT_FALSE(CameraController::stop);
}

TEST_F(Mover, PopupHoldingTheScreenBlocksPickUp) {
    w.item("Cup", {0, 0, 0});
    w.begin();
    Claim popup = Claim::take(ClaimKind::UI);
    w.down({0, 0, 0});
    EXPECT_EQ(held(), nullptr);
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Mover, CarriedItemKeepsItsGrabOffsetAndStaysInsideTheLimits) {
    Interactable* ball = w.item("Ball", {0, 0, 0});
    w.mover->isScalingEffectUse = false;
    w.rightStop->transform().setPosition({3, 0, 0});
    w.begin();
    w.down({0.3f, -0.3f, 0});  // grabbed off centre
    w.move({1.3f, -1.3f, 0});
    EXPECT_NEAR(ball->transform().position().x, 1, 1e-3);
    EXPECT_NEAR(ball->transform().position().y, -1, 1e-3);
    w.move({5, 2.85f, 0});  // past the right stop, and up to the scene's height (3 from the centre)
    EXPECT_NEAR(ball->transform().position().x, 3, 1e-3);
    // Within the scene's height, at least three quarters of it stay on screen: its top may reach
    // a quarter of its 0.8 above the view's top edge at 2.88.
    EXPECT_NEAR(ball->transform().position().y, 2.88f + 0.2f - 0.4f, 1e-3);
    w.move({5, -3.5f, 0});
    EXPECT_NEAR(ball->transform().position().y, -2.88f - 0.2f + 0.4f, 1e-3);
    w.move({-16, 0, 0});  // past the left stop (-14)
    EXPECT_NEAR(ball->transform().position().x, -14, 1e-3);
}

TEST_F(Mover, ATrayCarryingACupIsKeptOnScreenByItsOwnHeight) {
    // The cup stands on the tray and goes with it; it is the tray that must stay three quarters
    // in view at the bottom edge (-2.88), not the two of them together.
    Interactable* tray = w.item("Tray", {0, 0, 0}, 2.4f, 0.5f, 1);
    w.item("Cup", {0, 0.85f, 0}, 0.8f, 1.2f, 2, &tray->transform());
    w.mover->isScalingEffectUse = false;
    w.begin();
    w.down({0.8f, 0, 0});
    w.move({0.8f, -3.5f, 0});
    EXPECT_NEAR(tray->transform().position().y, -2.88f - 0.125f + 0.25f, 1e-3);
}

TEST_F(Mover, StopsSetTheWrongWayRoundHoldTheItemAtTheLeftStop) {
    Interactable* ball = w.item("Ball", {0, 0, 0});
    w.mover->isScalingEffectUse = false;
    w.leftStop->transform().setPosition({1, 0, 0});
    w.rightStop->transform().setPosition({-1, 0, 0});
    w.begin();
    w.down({0, 0, 0});
    for (float x : {-3.f, 0.f, 0.5f, 3.f}) {
        w.move({x, 0, 0});
        EXPECT_NEAR(ball->transform().position().x, 1, 1e-3) << "finger at " << x << ": the lower bound wins";
    }
    w.up();
    w.seconds(0.7f);
}

TEST_F(Mover, ScaleFollowsTheHeightWithTheDefaultSettings) {
    Interactable* ball = w.item("Ball", {0, 1, 0});
    w.begin();
    w.down({0, 1, 0});
    struct Case {
        float y, scale;
    };
    for (Case c : {Case{1.5f, 0.4f}, Case{1, 0.4f}, Case{0, 0.4f}, Case{-0.5f, 0.55f}, Case{-1, 0.7f}, Case{-2, 1}, Case{-2.5f, 1}}) {
        w.move({0, c.y, 0});
        EXPECT_NEAR(ball->transform().localScale().x, c.scale * w.mover->liftScale, 1e-4) << "y " << c.y;
        EXPECT_NEAR(ball->transform().localScale().y, c.scale * w.mover->liftScale, 1e-4) << "y " << c.y;
    }
    auto* other = eng::GameObject::create("Other");
    other->transform().setPosition({0, -1.5f, 0});
    w.mover->ChangeMyScaleAccordingToWorld(other->transform());
    EXPECT_NEAR(other->transform().localScale().x, 0.85f, 1e-4);
}

TEST_F(Mover, TraysOwnAreaIsOffWhileCarriedAndOnAgainAfterTheDrop) {
    Interactable* tray = w.item("Tray", {0, -1.8f, 0}, 2.4f, 0.5f, 1);
    auto* trayArea = gw::spawn("TrayTop", &tray->transform(), [](eng::GameObject& g) {
        g.transform().setLocalPosition({0, 0.3f, 0});
        gw::addBox(g, 2.2f, 0.3f);
        g.addComponent<PlacingObjectData>();
    })->getComponent<PlacingObjectData>();
    gw::World::allow(tray, trayArea);  // it could even land in itself, were the area on
    w.begin();
    w.down({0, -1.8f, 0});
    EXPECT_FALSE(trayArea->areaCollider()->enabled());
    w.move({0, -1.9f, 0});
    w.up();
    w.seconds(0.6f);
    EXPECT_TRUE(trayArea->areaCollider()->enabled());
    EXPECT_NE(tray->transform().parent(), &trayArea->transform());
    EXPECT_FALSE(tray->ChildOfPAO);
    EXPECT_FALSE(ItemMover::stop);
}

// However the drop ends, the tray's own area is on again afterwards: falling straight to the ground
// (it does not check downwards), or sent home when nothing lies below.
TEST(MoverDrop, TraysOwnAreaComesBackOnWhenItFallsOrIsSentHome) {
    for (bool checkDownwards : {false, true}) {
        SCOPED_TRACE(checkDownwards ? "sent home" : "falls to the ground");
        gw::World w;
        eng::GameObject* ground = w.ground("Floor", {0, -2.2f, 0}, 30, 0.4f);
        if (checkDownwards) ground->transform().setPosition({-20, -2.2f, 0});  // nothing below x -5
        Interactable* tray = w.item("Tray", {0, -1.8f, 0}, 2.4f, 0.5f, 1);
        tray->isCheckDownwards = checkDownwards;
        auto* trayArea = gw::spawn("TrayTop", &tray->transform(), [](eng::GameObject& g) {
            g.transform().setLocalPosition({0, 0.3f, 0});
            gw::addBox(g, 2.2f, 0.3f);
            g.addComponent<PlacingObjectData>();
        })->getComponent<PlacingObjectData>();
        w.begin();
        w.drag({0, -1.8f, 0}, {2, 0.5f, 0}, 0.7f);
        EXPECT_NEAR(tray->transform().position().x, checkDownwards ? 0 : 2, 1e-4);
        EXPECT_NEAR(tray->transform().position().y, checkDownwards ? -1.8f : -2.2f, 1e-4);
        EXPECT_TRUE(trayArea->areaCollider()->enabled());
        EXPECT_FALSE(ItemMover::stop);
    }
}

}  // namespace
