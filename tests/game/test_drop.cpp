// Where a let-go item lands: points of an area, free areas, the ground, further down, or back home.
#include "engine/anim/Animator.h"
#include "engine/tween/Tween.h"
#include "tests/game/GameWorld.h"

namespace {

// A cup with two renderers at orders 0 and 1, standing at (-4, -1.6).
Interactable* twoPart(gw::World& w) {
    Interactable* cup = w.item("Cup", {-4, -1.6f, 0}, 0.8f, 0.8f, 0);
    gw::addSprite(*eng::GameObject::create("Handle", &cup->transform()), 0.2f, 0.3f, 1);
    return cup;
}

struct Drop : ::testing::Test {
    gw::World w;
    eng::GameObject* floor = nullptr;
    void SetUp() override {
        // The floor's origin is where items stand; its collider reaches 0.4 below.
        floor = w.ground("Floor", {0, -2, 0}, 20, 0.4f);
        // With a height of 0.4 and its centre at y -2.2, the collider spans -2.4 to -2, so its top
        // edge is level with the floor's origin.
        floor->getComponent<eng::BoxCollider2D>()->offset = {0, -0.2f};
    }
    // Counts the area's placement events and remembers the last point.
    struct PlacedLog {
        int count = 0;
        eng::Transform* last = nullptr;
    };
    std::shared_ptr<PlacedLog> listen(PlacingObjectData* a) {
        // The callback holds its own share of the log, so the log outlives this function and stays
        // valid for as long as the event can still fire.
        auto log = std::make_shared<PlacedLog>();
        a->OnObjectPlaced.add(a, 7, [log](eng::Transform* p) {
            ++log->count;
            log->last = p;
        });
        return log;
    }
};

TEST_F(Drop, NearestFreePointTakesTheItemIn025sAndReleasesTheLockOnArrival) {
    // Points at distances 2.0 (free), 0.5 (taken) and 1.0 (free) from where the cup is let go.
    PlacingObjectData* shelf = w.area("Shelf", {0, 1, 0}, 6, 1, {{-2, 1, 0}, {0.5f, 1, 0}, {1, 1, 0}});
    // The blocker is made a child of the middle point, which is what marks that point as taken.
    // The nearest point is thus ruled out, and the one at distance 1.0 must win over the one at
    // 2.0.
    Interactable* blocker = w.item("Blocker", {0.5f, 1, 0}, 0.3f, 0.3f, 0, &shelf->arrayOfPoints[1].get()->transform());
    blocker->ChildOfPAO = true;
    Interactable* cup = w.item("Cup", {-3, -1.6f, 0});
    gw::World::allow(cup, shelf);
    auto log = listen(shelf);
    w.begin();

    w.down({-3, -1.6f, 0});
    w.move({-1, 1, 0});
    w.move({0, 1, 0});
    w.up();
    w.seconds(0.05f);  // the release routine has run: the move has begun
    // The parent, the place flag, the scale and the orders are all set as the move begins. Only
    // the position, the event and the lock wait for the arrival.
    EXPECT_EQ(cup->transform().parent(), shelf->arrayOfPoints[2].get());
    EXPECT_TRUE(cup->ChildOfPAO);
    EXPECT_TRUE(ItemMover::stop);
    EXPECT_EQ(cup->transform().localScale(), cup->originalScale);
    EXPECT_EQ(gw::World::orders(cup->gameObject()), (std::vector<int>{20}));
    EXPECT_EQ(cup->getComponent<eng::SpriteRenderer>()->sortingLayerName, "Default");
    // About 0.25 s after the release the item is still on its way; the next 0.1 s carries it past
    // the end of the move.
    w.seconds(0.2f);
    EXPECT_TRUE(ItemMover::stop);
    EXPECT_EQ(log->count, 0);
    w.seconds(0.1f);
    EXPECT_FALSE(ItemMover::stop);
    EXPECT_EQ(log->count, 1);
    EXPECT_EQ(log->last, shelf->arrayOfPoints[2].get());
    EXPECT_NEAR(cup->transform().position().x, 1, 1e-4);
    EXPECT_NEAR(cup->transform().position().y, 1, 1e-4);
}

TEST_F(Drop, PlacedEventComesBeforeTheLockIsFreedUnderTheFingerAndAfterItFromBelow) {
    PlacingObjectData* shelf = w.area("Shelf", {0, 1, 0}, 6, 1, {{0, 1, 0}});
    Interactable* cup = w.item("Cup", {-3, -1.6f, 0});
    gw::World::allow(cup, shelf);
    std::vector<bool> lockAtEvent;
    // Records the lock as it stands at the moment of the event, since its value afterwards is free
    // in both cases and would not show the order.
    shelf->OnObjectPlaced.add(shelf, 1, [&lockAtEvent](eng::Transform*) { lockAtEvent.push_back(ItemMover::stop); });
    w.begin();
    w.drag({-3, -1.6f, 0}, {0.2f, 1, 0});  // let go over the shelf
    w.drag({0, 1, 0}, {0.5f, 2.5f, 0});     // let go above it: found by the ray
    EXPECT_EQ(cup->transform().parent(), shelf->arrayOfPoints[0].get());
    // The drop on the shelf fires the event while the lock is still held, the drop above it once
    // the lock is free. Listeners see a different state in each case.
    EXPECT_EQ(lockAtEvent, (std::vector<bool>{true, false}));
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Drop, ItemStillOnItsPointChoosesThatPointAgain) {
    PlacingObjectData* shelf = w.area("Shelf", {0, 1, 0}, 6, 1, {{-2, 1, 0}, {0, 1, 0}, {2, 1, 0}});
    Interactable* cup = w.item("Cup", {2, 1, 0}, 0.5f, 0.5f, 0, shelf->arrayOfPoints[2].get());
    cup->ChildOfPAO = true;
    gw::World::allow(cup, shelf);
    w.begin();
    // The cup is 0.1 from the first point and 3.9 from its own. Being a child of a point outweighs
    // the distance, so it goes back to x 2.
    cup->transform().setPosition({-1.9f, 1, 0});  // nearer another free point, yet still its child
    // Called directly, without a finger: a real drag would go through a pick-up first, and the cup
    // has to be still on its point for this case.
    cup->InteractedWith();
    w.seconds(0.3f);
    EXPECT_EQ(cup->transform().parent(), shelf->arrayOfPoints[2].get());
    EXPECT_NEAR(cup->transform().position().x, 2, 1e-4);
}

TEST_F(Drop, FullShelfOverTheFloorLandsOnTheFloorAndIsRelayered) {
    PlacingObjectData* shelf = w.area("Shelf", {0, -1.8f, 0}, 4, 0.6f, {{-1, -1.8f, 0}});
    Interactable* full = w.item("Full", {-1, -1.8f, 0}, 0.4f, 0.4f, 0, shelf->arrayOfPoints[0].get());
    // Takes up the shelf's only point, so the area under the finger has no room and the search
    // must go on to the floor.
    full->ChildOfPAO = true;
    Interactable* neighbour = w.item("Neighbour", {0.5f, -1.5f, 0}, 1, 1, 0);
    Interactable* cup = w.item("Cup", {3, 0, 0});
    gw::World::allow(cup, shelf);
    w.begin();
    w.drag({3, 0, 0}, {0.2f, -1.95f, 0});
    // An item on the ground becomes a sibling of the floor, not its child, and does not count as
    // placed.
    EXPECT_EQ(cup->transform().parent(), floor->transform().parent());
    EXPECT_FALSE(cup->ChildOfPAO);
    EXPECT_FALSE(ItemMover::stop);
    EXPECT_NEAR(cup->transform().position().y, -1.95f, 1e-4);  // stays where it was let go
    // Neighbour (higher) is behind, the cup in front; both on "Default" from 5 up.
    EXPECT_EQ(gw::World::orders(neighbour->gameObject()), (std::vector<int>{5}));
    EXPECT_EQ(gw::World::orders(cup->gameObject()), (std::vector<int>{6}));
    EXPECT_EQ(cup->getComponent<eng::SpriteRenderer>()->sortingLayerName, "Default");
}

TEST_F(Drop, PassTwoFindsAnAreaBelowTheFingerAndMovesOntoItsNearestPoint) {
    // The bed lies well below the release point at y 1.5, so it is not under the finger. From x
    // 0.8 its points are 0.2 and 1.8 away sideways, and the right one is taken.
    PlacingObjectData* bed = w.area("Bed", {0, -1, 0}, 4, 0.6f, {{-1, -0.9f, 0}, {1, -0.9f, 0}});
    Interactable* teddy = w.item("Teddy", {-4, -1.6f, 0});
    gw::World::allow(teddy, bed);
    auto log = listen(bed);
    w.begin();
    w.drag({-4, -1.6f, 0}, {0.8f, 1.5f, 0}, 0.05f);
    // The teddy belongs to the point from the start of the move, before it gets there.
    EXPECT_EQ(teddy->transform().parent(), bed->arrayOfPoints[1].get());
    w.seconds(0.3f);
    EXPECT_NEAR(teddy->transform().position().x, 1, 1e-4);
    EXPECT_NEAR(teddy->transform().position().y, -0.9f, 1e-4);
    EXPECT_FALSE(ItemMover::stop);
    EXPECT_EQ(log->count, 1);
}

TEST_F(Drop, FreeAreaBelowTakesTheItemWhereItFallsAndFreesTheLockAtOnce) {
    // An area without points is a free area: the item becomes a child of the area itself and keeps
    // the x at which it was let go.
    PlacingObjectData* table = w.area("Table", {0, -0.5f, 0}, 3.6f, 0.4f);
    Interactable* plate = w.item("Plate", {-4, -1.6f, 0});
    gw::World::allow(plate, table);
    w.begin();
    w.drag({-4, -1.6f, 0}, {0.7f, 2, 0}, 0.05f);
    // The new parent and the free lock come at once, but the place flag waits for the end of the
    // fall. In between the plate is already the table's child without counting as placed.
    EXPECT_EQ(plate->transform().parent(), &table->transform());
    EXPECT_FALSE(ItemMover::stop);      // released while still falling
    EXPECT_FALSE(plate->ChildOfPAO);    // set when the fall ends
    w.seconds(0.55f);
    EXPECT_TRUE(plate->ChildOfPAO);
    EXPECT_NEAR(plate->transform().position().x, 0.7f, 1e-4);
    // The fall ends at the height of the table's origin, -0.5, with x still 0.7.
    EXPECT_NEAR(plate->transform().position().y, -0.5f, 1e-4);
    EXPECT_EQ(gw::World::orders(plate->gameObject()), (std::vector<int>{20}));
}

TEST_F(Drop, FreeAreaUnderTheFingerKeepsTheItemWhereItWasLetGo) {
    PlacingObjectData* table = w.area("Table", {0, 0, 0}, 3.6f, 1);
    Interactable* plate = w.item("Plate", {-4, -1.6f, 0});
    gw::World::allow(plate, table);
    w.begin();
    w.drag({-4, -1.6f, 0}, {1, 0.2f, 0}, 0.1f);
    EXPECT_EQ(plate->transform().parent(), &table->transform());
    EXPECT_TRUE(plate->ChildOfPAO);
    EXPECT_FALSE(ItemMover::stop);
    // The release point lies inside the area, so there is no fall to the origin at y 0: the plate
    // stays at 0.2.
    EXPECT_NEAR(plate->transform().position().y, 0.2f, 1e-4);
}

TEST_F(Drop, AreaTheItemMayNotUseIsPassedOver) {
    // The shelf has a free point exactly where the cup is let go, but the cup has not been allowed
    // to use it. Only that permission makes the difference here.
    w.area("OtherShelf", {0, 0, 0}, 3, 1, {{0, 0, 0}});
    Interactable* cup = w.item("Cup", {-4, -1.6f, 0});
    w.begin();
    w.drag({-4, -1.6f, 0}, {0, 0, 0});
    EXPECT_EQ(cup->transform().parent(), floor->transform().parent());
    EXPECT_NEAR(cup->transform().position().y, -2, 1e-4);  // fell to the floor's origin
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Drop, EmptySkyWithNothingBelowSendsTheItemHome) {
    // The floor is 20 wide, so with its centre at -8 it spans x -18 to 2. The release at x 4 has
    // no ground below it.
    floor->transform().setPosition({-8, -2, 0});  // the floor ends at x 2
    auto* room = eng::GameObject::create("Room");
    Interactable* kite = w.item("Kite", {-2, -1.6f, 0}, 0.8f, 0.8f, 3, &room->transform());
    w.begin();
    w.drag({-2, -1.6f, 0}, {4, 1, 0});  // beyond the floor's right end
    // Going home restores everything the drag changed: parent, position, scale, orders and layer.
    // The start order of 3 and the room as parent make a restored value differ from a mere
    // default.
    EXPECT_EQ(kite->transform().parent(), &room->transform());
    EXPECT_NEAR(kite->transform().position().x, -2, 1e-4);
    EXPECT_NEAR(kite->transform().position().y, -1.6f, 1e-4);
    EXPECT_EQ(kite->transform().localScale(), kite->originalScale);
    EXPECT_EQ(gw::World::orders(kite->gameObject()), (std::vector<int>{3}));
    EXPECT_EQ(kite->getComponent<eng::SpriteRenderer>()->sortingLayerName, "Default");
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Drop, ResettingAreaShrinksTheItemOnThePointThenSendsItHome) {
    PlacingObjectData* toybox = w.area("ToyBox", {3, -1.2f, 0}, 2, 1, {{3, -1, 0}});
    // With this flag the area does not keep what it is given: the item moves onto the point,
    // shrinks there and is then reset.
    toybox->isTouchedObjectReset = true;
    Interactable* ball = w.item("Ball", {-3, -1.6f, 0});
    gw::World::allow(ball, toybox);
    w.begin();
    w.drag({-3, -1.6f, 0}, {3, -1.2f, 0}, 0.05f);
    EXPECT_EQ(ball->transform().parent(), toybox->arrayOfPoints[0].get());
    w.seconds(0.15f);
    // Caught in the middle of the shrinking, about 0.2 s after the release, so the scale must lie
    // strictly between full size and nothing.
    EXPECT_LT(ball->transform().localScale().x, 0.9f);
    EXPECT_GT(ball->transform().localScale().x, 0.1f);
    w.seconds(0.15f);
    EXPECT_EQ(ball->transform().parent(), nullptr);
    EXPECT_NEAR(ball->transform().position().x, -3, 1e-4);
    EXPECT_EQ(ball->transform().localScale(), ball->originalScale);
    // The point has to be empty again, or the box would refuse the next item.
    EXPECT_EQ(toybox->arrayOfPoints[0]->childCount(), 0);
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Drop, ItemThatDoesNotCheckDownwardsFallsToTheGroundBelowEvenOverAFloor) {
    auto* rug = w.ground("Rug", {0, -1, 0}, 3, 0.2f);  // a ground right under the drop point
    Interactable* balloon = w.item("Balloon", {-4, -1.6f, 0});
    // Without the downward check the item looks for no areas and falls to the nearest ground, even
    // when it is let go only just above it.
    balloon->isCheckDownwards = false;
    w.begin();
    w.drag({-4, -1.6f, 0}, {0, -0.95f, 0}, 0.05f);
    EXPECT_TRUE(ItemMover::stop);  // falling
    w.seconds(0.55f);
    // The rug starts at the drop point (distance 0.05), the floor is 1.05 below: the rug wins.
    EXPECT_NEAR(balloon->transform().position().y, -1, 1e-4);
    EXPECT_FALSE(ItemMover::stop);
    (void)rug;

    // From high up it also falls, and keeps its parent (it is let go at the root).
    w.drag({0, -1, 0}, {3, 1.5f, 0}, 0.6f);
    // The rug spans x -1.5 to 1.5, so at x 3 only the floor is below and the balloon comes to rest
    // at -2.
    EXPECT_NEAR(balloon->transform().position().y, -2, 1e-4);
    EXPECT_NEAR(balloon->transform().position().x, 3, 1e-4);
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Drop, ResetOfAnItemWhoseStartPointIsTakenGoesToTheNearestFreePoint) {
    PlacingObjectData* shelf = w.area("Shelf", {0, 1, 0}, 6, 1, {{-2, 1, 0}, {0, 1, 0}, {2, 1, 0}});
    Interactable* book = w.item("Book", {0, 1, 0}, 0.5f, 0.5f, 0, shelf->arrayOfPoints[1].get());
    book->ChildOfPAO = true;
    gw::World::allow(book, shelf);
    Interactable* clock = w.item("Clock", {-4, -1.6f, 0});
    gw::World::allow(clock, shelf);
    w.begin();
    w.drag({0, 1, 0}, {-4, -1.8f, 0});  // the book goes to the floor
    // Stops the test here if the set-up failed, as the later steps mean nothing unless the book
    // has left its point.
    ASSERT_EQ(book->transform().parent(), floor->transform().parent());
    w.drag({-4, -1.6f, 0}, {0.1f, 1, 0});  // the clock takes the book's point
    ASSERT_EQ(clock->transform().parent(), shelf->arrayOfPoints[1].get());
    w.seconds(0.3f);

    // The start point at x 0 now holds the clock, and the free points are each 2 away from it.
    book->ResetMe();
    w.seconds(0.3f);
    EXPECT_EQ(book->transform().parent(), shelf->arrayOfPoints[0].get());  // -2 and 2 tie: the first
    EXPECT_TRUE(book->ChildOfPAO);
    EXPECT_NEAR(book->transform().position().x, -2, 1e-4);
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Drop, AResetWhoseTakenStartSpotCannotTakeItAgainNeverSharesThePoint) {
    // A shelf beyond the floor's end, with one point: nothing lies below it.
    PlacingObjectData* shelf = w.area("Shelf", {14, 1, 0}, 2, 1, {{14, 1, 0}});
    // A second area that only the book may use, far from the shelf. It is the one place left for
    // the book once its start spot is taken.
    PlacingObjectData* table = w.area("Table", {-6, 0, 0}, 3, 1, {{-6, 0, 0}});
    eng::Transform* spot = shelf->arrayOfPoints[0].get();
    Interactable* book = w.item("Book", {14, 1, 0}, 0.5f, 0.5f, 0, spot);
    book->ChildOfPAO = true;
    Interactable* clock = w.item("Clock", {-4, -1.6f, 0});
    for (Interactable* it : {book, clock}) gw::World::allow(it, shelf);
    gw::World::allow(book, table);
    w.begin();
    // The book goes to the floor and the clock takes its spot.
    book->transform().setParent(floor->transform().parent(), true);
    // Parents, positions and flags are set by hand instead of by drags. Each flag has to match its
    // parent: false on the floor, true on a point.
    book->transform().setPosition({2, -2, 0});
    book->ChildOfPAO = false;
    clock->transform().setParent(spot, true);
    clock->transform().setLocalPosition({0, 0, 0});
    clock->ChildOfPAO = true;

    book->ResetMe();  // its re-drop at the shelf finds it full and nothing below: it resets again
    w.seconds(0.6f);
    // The count guards against two items on one point: the clock stays, and the book must not be
    // added beside it.
    EXPECT_EQ(spot->childCount(), 1);
    EXPECT_EQ(clock->transform().parent(), spot);
    EXPECT_EQ(book->transform().parent(), table->arrayOfPoints[0].get()) << "the nearest free point it may use";
    EXPECT_FALSE(ItemMover::stop);

    // With no free point anywhere it stands beside the spot, still never on it.
    book->transform().setParent(floor->transform().parent(), true);
    book->ChildOfPAO = false;
    // Fills the table's only point, so now neither area has room for the book.
    Interactable* cup = w.item("Cup", {-6, 0, 0}, 0.4f, 0.4f, 0, table->arrayOfPoints[0].get());
    cup->ChildOfPAO = true;
    w.frames(1);
    book->ResetMe();
    w.seconds(0.6f);
    EXPECT_EQ(spot->childCount(), 1);
    // The test leaves open where the book ends up and fixes only what must not happen: no sharing
    // of the spot, no sharing of the table's point, and no lock left held.
    EXPECT_NE(book->transform().parent(), spot);
    EXPECT_EQ(table->arrayOfPoints[0]->childCount(), 1);
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Drop, AResetDuringADropIsNotMovedAfterwards) {
    PlacingObjectData* shelf = w.area("Shelf", {0, 1, 0}, 4, 1, {{1, 1, 0}});
    Interactable* cup = w.item("Cup", {-4, -1.6f, 0});
    gw::World::allow(cup, shelf);
    w.begin();
    w.down({-4, -1.6f, 0});
    w.move({0.8f, 1, 0});
    w.up();
    w.seconds(0.1f);  // the move onto the point is under way
    // Makes sure that the move is really running. Had it already ended, the reset would have
    // nothing to interrupt and the test would pass without proving anything.
    ASSERT_GT(eng::Tweens::countFor(&cup->transform()), 0);
    cup->ResetMe();
    // Longer than the move would have needed, so a move that survived the reset would by now have
    // pulled the cup to x 1.
    w.seconds(0.5f);
    EXPECT_NEAR(cup->transform().position().x, -4, 1e-4) << "back home, and left there";
    EXPECT_NEAR(cup->transform().position().y, -1.6f, 1e-4);
    EXPECT_EQ(shelf->arrayOfPoints[0]->childCount(), 0);
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Drop, AnAreaOnAHiddenChildComesBackAfterACarry) {
    // A chest whose inner shelf is hidden until it is opened; the lid area is on show.
    Interactable* chest = w.item("Chest", {-4, -1.6f, 0}, 1.2f, 0.8f);
    auto* lid = eng::GameObject::create("Lid", &chest->transform());
    gw::addBox(*lid, 1, 0.3f);
    PlacingObjectData* lidArea = lid->addComponent<PlacingObjectData>();
    auto* inner = eng::GameObject::create("Inner", &chest->transform());
    gw::addBox(*inner, 1, 0.5f);
    PlacingObjectData* innerArea = inner->addComponent<PlacingObjectData>();
    auto* off = eng::GameObject::create("Broken", &chest->transform());
    gw::addBox(*off, 1, 0.5f);
    PlacingObjectData* offArea = off->addComponent<PlacingObjectData>();
    w.begin();
    // A carry may give back only the area colliders that were on when it began. The three areas
    // cover the cases: on and visible, on but hidden, and switched off.
    offArea->areaCollider()->setEnabled(false);  // switched off before the carry: stays off
    inner->setActive(false);
    w.drag({-4, -1.6f, 0}, {3, -1.8f, 0});
    EXPECT_TRUE(lidArea->areaCollider()->enabled());
    EXPECT_TRUE(innerArea->areaCollider()->enabled()) << "the hidden shelf is not lost";
    EXPECT_FALSE(offArea->areaCollider()->enabled());
    inner->setActive(true);
    // The enabled flag alone does not show that the collider works, so once the shelf is visible
    // its bounds must not be empty either.
    EXPECT_FALSE(innerArea->areaCollider()->bounds().empty);
}

TEST_F(Drop, TraySentHomeKeepsTheCupOnItsSpot) {
    PlacingObjectData* table = w.area("Table", {0, -1, 0}, 4, 1);  // a free area, found before the tray's
    Interactable* tray = w.item("Tray", {0, -1, 0}, 2.4f, 0.4f, 1, &table->transform());
    tray->ChildOfPAO = true;
    gw::World::allow(tray, table);
    PlacingObjectData* trayTop = nullptr;
    gw::spawn("TrayTop", &tray->transform(), [&](eng::GameObject& g) {
        g.transform().setLocalPosition({0, 0.3f, 0});
        gw::addBox(g, 2.2f, 0.4f);
        trayTop = g.addComponent<PlacingObjectData>();
        auto spot = eng::GameObject::createDetached("Spot");
        // The point is noted before its owner is moved into the tray top. Moving the owner does
        // not move the object, so the noted address stays valid, while the local variable must not
        // be used afterwards.
        trayTop->arrayOfPoints.emplace_back(&spot->transform());
        g.adoptChild(std::move(spot));
    });
    eng::Transform* spot = trayTop->arrayOfPoints[0].get();
    Interactable* cup = w.item("Cup", spot->position(), 0.6f, 0.6f, 2, spot);
    cup->ChildOfPAO = true;
    // The cup may use the table as well, so a drop of its own while the tray goes home could put
    // it there. It must stay on the tray instead.
    gw::World::allow(cup, table);
    gw::World::allow(cup, trayTop);
    w.begin();

    // The grip at x 1 is beyond the cup, which reaches only to 0.3 on either side, so the finger
    // takes the tray. The floor ends at x 10, well short of the release at 12.
    w.drag({1, -1, 0}, {12, 1, 0});  // the tray's rim, out past the floor's end: nothing below
    EXPECT_EQ(tray->transform().parent(), &table->transform());
    EXPECT_NEAR(tray->transform().position().x, 0, 1e-4);
    EXPECT_EQ(cup->transform().parent(), spot);
    EXPECT_TRUE(cup->ChildOfPAO);
    EXPECT_NEAR(cup->transform().position().x, 0, 1e-4);
    // The spot is 0.3 above the tray's centre at y -1, hence -0.7.
    EXPECT_NEAR(cup->transform().position().y, -0.7f, 1e-4);
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Drop, ResetWithDeleteOnResetDestroysTheItemAndReleasesTheLock) {
    Interactable* bubble = w.item("Bubble", {0, 0, 0});
    bubble->deleteOnReset = true;
    // The reference follows the object without keeping it alive, so it turns false once the item
    // is destroyed.
    eng::Ref<eng::GameObject> ref(&bubble->gameObject());
    w.begin();
    bubble->holdDragLock();  // as its pick-up left it
    bubble->ResetMe();
    // Checked straight after the call, with no frame in between. The lock has to be freed as part
    // of the reset, because a destroyed item can no longer do it.
    EXPECT_FALSE(ItemMover::stop);
    EXPECT_FALSE(ref);
}

TEST_F(Drop, ReferenceSpriteOrManualOrderAndOrderingAfterTheMove) {
    auto* shelfSprite = gw::spawn("ShelfBoard", nullptr, [](eng::GameObject& g) { gw::addSprite(g, 4, 0.3f, 7); });
    PlacingObjectData* shelf = w.area("Shelf", {0, 1, 0}, 6, 1, {{-2, 1, 0}, {2, 1, 0}});
    // Outside manual mode the order comes from the reference sprite: it is at 7, so the cup's
    // parts, first at 0 and 1, go to 8 and 9, just in front of it.
    shelf->isManualMode = false;
    shelf->objectForReference_SP = shelfSprite->getComponent<eng::SpriteRenderer>();
    // Puts the ordering off until the move has ended, so the cup stays on the drag layer on its
    // way.
    shelf->SetMeAfterPlacing = true;
    Interactable* cup = twoPart(w);
    gw::World::allow(cup, shelf);
    w.begin();
    w.drag({-4, -1.6f, 0}, {-2, 1, 0}, 0.1f);
    EXPECT_EQ(cup->getComponent<eng::SpriteRenderer>()->sortingLayerName, "Drag_Layer");  // not yet
    w.seconds(0.25f);
    EXPECT_EQ(gw::World::orders(cup->gameObject()), (std::vector<int>{8, 9}));
    EXPECT_EQ(cup->getComponent<eng::SpriteRenderer>()->sortingLayerName, "Default");

    shelf->isManualMode = true;
    // In manual mode the given number is used as it is and the reference sprite is ignored: the
    // lowest part goes to 3 and the other to 4.
    shelf->sortingOrderOfPlacingObject = 3;
    w.drag({-2, 1, 0}, {2, 1, 0}, 0.4f);
    EXPECT_EQ(gw::World::orders(cup->gameObject()), (std::vector<int>{3, 4}));
}

TEST_F(Drop, AutoGetTakesTheDirectChildrenInOrderEachTimeTheAreaIsEnabled) {
    PlacingObjectData* a = nullptr;
    auto* g = gw::spawn("Bench", nullptr, [&](eng::GameObject& o) {
        gw::addBox(o, 4, 1);
        a = o.addComponent<PlacingObjectData>();
        a->isAutoGet = true;
        // The children are added after the component, yet all three are found: the points are
        // gathered when the area is enabled, not when the component is added.
        for (const char* n : {"P0", "P1", "P2"}) o.adoptChild(eng::GameObject::createDetached(n));
    });
    ASSERT_EQ(a->arrayOfPoints.size(), 3u);
    EXPECT_EQ(a->arrayOfPoints[2]->gameObject().name, "P2");
    g->setActive(false);
    eng::GameObject::create("P3", &g->transform());
    g->setActive(true);
    // Four points and not seven: enabling the area again builds the list anew instead of adding to
    // the old one.
    ASSERT_EQ(a->arrayOfPoints.size(), 4u);
    EXPECT_EQ(a->arrayOfPoints[3]->gameObject().name, "P3");
}

TEST_F(Drop, LoopingAreaPlaysItsPlacedSoundOnItsOwnSource) {
    auto clip = std::make_shared<eng::AudioClip>("music_test", std::vector<float>(4410, 0.f));
    PlacingObjectData* musicbox = nullptr;
    gw::spawn("MusicBox", nullptr, [&](eng::GameObject& g) {
        gw::addBox(g, 1.8f, 0.6f);
        musicbox = g.addComponent<PlacingObjectData>();
        musicbox->isLoopType = true;
        musicbox->ClipVolume = 0.3f;
        // With a single clip in the list, the sound that gets played is certain.
        musicbox->arrayOfObjectPlacedSounds = {clip};
        musicbox->isManualMode = true;
        musicbox->sortingOrderOfPlacingObject = 4;
        auto pt = eng::GameObject::createDetached("Spot");
        musicbox->arrayOfPoints.emplace_back(&pt->transform());
        g.adoptChild(std::move(pt));
    });
    Interactable* duck = w.item("Duck", {-4, -1.6f, 0});
    gw::World::allow(duck, musicbox);
    w.begin();
    ASSERT_TRUE(musicbox->myAudioSource);
    // The source must stay silent until something is placed, and it takes its volume from
    // ClipVolume.
    EXPECT_FALSE(musicbox->myAudioSource->playOnAwake);
    EXPECT_NEAR(musicbox->myAudioSource->volume(), 0.3f, 1e-5);
    w.drag({-4, -1.6f, 0}, {0, 0, 0});
    EXPECT_TRUE(musicbox->myAudioSource->isPlaying());
    EXPECT_EQ(musicbox->myAudioSource->clip, clip);
    EXPECT_TRUE(musicbox->myAudioSource->loop);
    // Stopping also lets go of the clip, so the source ends up with nothing to play.
    musicbox->StopLoopSound();
    EXPECT_FALSE(musicbox->myAudioSource->isPlaying());
    EXPECT_EQ(musicbox->myAudioSource->clip, nullptr);
}

}  // namespace
