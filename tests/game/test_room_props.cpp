// The rooms' props as a child meets them, played headless from the scene files with injected
// touches: which prop one press works where two overlap, the theatre curtain, things sent back
// into an open locker, the garden tap's stream, the donut box, the order in which held things and
// things by the fire or on a patch are drawn, and the fire with its lighter.
#include <functional>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/CharacterBarController.h"
#include "game/characters/CharacterManager.h"
#include "game/props/CellDoorHandler.h"
#include "game/props/CurtainHandler.h"
#include "game/props/LockerObject.h"
#include "game/props/ObjectGenerator.h"
#include "game/props/activities/ActivityCommon.h"
#include "game/props/activities/Garden.h"
#include "game/props/activities/Kitchen.h"
#include "tests/game/GameWorld.h"
#include "tests/game/RoomTest.h"

namespace {

// By name anywhere in the loaded scenes (what is handed out or carried leaves its first parent).
eng::GameObject* named(const std::string& name) {
    eng::GameObject* found = nullptr;
    eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& root) {
        root.visit([&](eng::GameObject& g) {
            if (!found && g.name == name) found = &g;
        });
    });
    return found;
}

eng::SpriteRenderer* picture(eng::GameObject* g) { return g ? g->getComponent<eng::SpriteRenderer>() : nullptr; }

// ---------------- the station ----------------

struct Station : room::RoomTest {
    Station() : RoomTest("Station") {}
    LockerObject* blue() { return comp<LockerObject>("Room/Lockers/Locker1"); }
    LockerObject* red() { return comp<LockerObject>("Room/Lockers/Locker2"); }
};

struct OverlapCase {
    const char* name;
    eng::Vec3 press;
    lockerState blueAfter, redAfter;
};

struct StationOverlap : Station, ::testing::WithParamInterface<OverlapCase> {};

// The blue locker's open door reaches over the left edge of the red locker's closed door, which is
// drawn in front of it: a press works one locker, the one whose picture is in front where it lands.
TEST_P(StationOverlap, APressWhereTwoLockersOverlapWorksOnlyTheOneDrawnInFront) {
    const OverlapCase& c = GetParam();
    lookAt(0.5f);
    tap({-0.2f, -0.3f, 0});
    seconds(0.3f);
    ASSERT_EQ(blue()->CurrentState(), lockerState::open);
    ASSERT_EQ(red()->CurrentState(), lockerState::close);
    ASSERT_TRUE(eng::Renderer2D::drawnBefore(*picture(obj("Room/Lockers/Locker1/Open")),
                                             *picture(obj("Room/Lockers/Locker2/Closed"))));

    down(c.press);
    EXPECT_EQ(blue()->CurrentState(), c.blueAfter);
    EXPECT_EQ(red()->CurrentState(), c.redAfter);
    up();
    seconds(0.3f);
    EXPECT_EQ(blue()->CurrentState(), c.blueAfter);
    EXPECT_EQ(red()->CurrentState(), c.redAfter);
    // Each locker's contents follow its own state.
    EXPECT_EQ(item("Room/Lockers/Locker1/Shelf/Point/PoliceHat")->isAllowToDrag, c.blueAfter == lockerState::open);
    EXPECT_EQ(item("Room/Lockers/Locker2/Shelf/Point/FireHelmet")->isAllowToDrag, c.redAfter == lockerState::open);
    expectUnlocked();
}

INSTANTIATE_TEST_SUITE_P(
    Presses, StationOverlap,
    ::testing::Values(OverlapCase{"OnTheRedDoorWhereTheBlueDoorLiesBehindIt", {0.78f, -0.3f, 0}, lockerState::open,
                                  lockerState::open},
                      OverlapCase{"OnThePartOfTheBlueDoorThatShows", {0.55f, -0.3f, 0}, lockerState::close,
                                  lockerState::close},
                      OverlapCase{"OnTheRedDoorAwayFromTheBlueOne", {1.6f, -0.3f, 0}, lockerState::open,
                                  lockerState::open}),
    [](const ::testing::TestParamInfo<OverlapCase>& i) { return std::string(i.param.name); });

TEST_F(Station, TheOpenCurtainClosesOnAPressAnywhereOnItAndItsPuppetsCanStillBeTakenOut) {
    auto* curtain = comp<CurtainHandler>("Room/Theatre");
    const eng::Vec3 opener{-2.75f, 0.3f, 0};
    lookAt(-2.75f);
    struct Spot {
        const char* name;
        eng::Vec3 at;
    };
    const Spot spots[] = {{"the stage below the shelf", {-2.75f, -0.8f, 0}},
                          {"the gathered left half", {-4.15f, 0.0f, 0}},
                          {"the gathered right half", {-1.35f, 0.0f, 0}},
                          {"under the pelmet", {-2.75f, 1.3f, 0}}};
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.name);
        tap(opener);
        seconds(0.8f);
        ASSERT_EQ(curtain->CurrentState(), curtainState::open);
        EXPECT_TRUE(item("Room/Theatre/PuppetShelf/P1/Duck")->isAllowToDrag);
        tap(s.at);
        EXPECT_EQ(curtain->CurrentState(), curtainState::close);
        EXPECT_FALSE(item("Room/Theatre/PuppetShelf/P1/Duck")->isAllowToDrag);
        seconds(0.8f);
        expectUnlocked();
    }

    // Shut, the two halves meet: the cloth of each (it starts 6 pixels inside its picture) reaches
    // the other's, so nothing behind shows through between them.
    const float inset = 0.06f;
    eng::Bounds2D left = picture(obj("Room/Theatre/Curtain/Left"))->bounds();
    eng::Bounds2D right = picture(obj("Room/Theatre/Curtain/Right"))->bounds();
    EXPECT_GE(left.max.x - inset, right.min.x + inset - 1e-4f);

    // Open, a puppet is taken out, not the curtain shut.
    tap(opener);
    seconds(0.8f);
    eng::GameObject* duck = obj("Room/Theatre/PuppetShelf/P1/Duck");
    carry(duck, {-2.0f, -2.1f, 0});
    EXPECT_EQ(duck->transform().parent(), &obj("Room")->transform());
    EXPECT_EQ(curtain->CurrentState(), curtainState::open);
    expectUnlocked();
}

TEST_F(Station, TheDonutBoxSpreadsWhatFallsAndShowsItselfEmptyWhenNothingIsLeft) {
    auto* box = comp<ObjectGenerator>("Room/DonutBox");
    eng::SpriteRenderer* look = picture(obj("Room/DonutBox"));
    const eng::Vec3 boxAt{9.0f, 1.55f, 0};
    lookAt(9.5f);
    const char* donuts[] = {"Donut0", "Donut1", "Donut2", "SpareDonut0", "SpareDonut1"};
    for (const char* d : donuts) {
        SCOPED_TRACE(d);
        EXPECT_EQ(look->sprite->name(), "station/donut_box");
        tap(boxAt);
        seconds(0.9f);
        EXPECT_TRUE(named(d)->activeInHierarchy());
    }
    EXPECT_TRUE(box->nothingLeft());
    EXPECT_EQ(look->sprite->name(), "station/donut_box_empty");
    // Two on the table, three on the floor, none on another's spot.
    for (size_t i = 0; i < std::size(donuts); ++i)
        for (size_t j = i + 1; j < std::size(donuts); ++j)
            EXPECT_GE((named(donuts[i])->transform().position() - named(donuts[j])->transform().position()).length(), 0.85f)
                << donuts[i] << " and " << donuts[j];
    // Empty, it hands out nothing more and loses nothing.
    std::vector<eng::Vec3> before;
    for (const char* d : donuts) before.push_back(named(d)->transform().position());
    tap(boxAt);
    seconds(0.9f);
    for (size_t i = 0; i < std::size(donuts); ++i)
        EXPECT_NEAR((named(donuts[i])->transform().position() - before[i]).length(), 0, 1e-4f) << donuts[i];
    EXPECT_EQ(look->sprite->name(), "station/donut_box_empty");
    expectUnlocked();
}

// ---------------- any two openable props ----------------

// A locker, a curtain and a cell each drawn with one 2 x 2 picture, placed so that two of them
// overlap around x = 0.5; which of the two is drawn in front is given by its picture's order.
enum class Prop { Locker, Curtain, Cell };

struct StackCase {
    const char* name;
    Prop front, behind;
};

struct PropStack : ::testing::TestWithParam<StackCase> {
    // Builds one prop whose picture covers x from at - 1 to at + 1, drawn at `order`; returns a
    // way to read whether it is open.
    std::function<bool()> make(Prop kind, float at, int order) {
        std::function<bool()> isOpen;
        gw::spawn(kind == Prop::Locker ? "Locker" : kind == Prop::Curtain ? "Curtain" : "Cell", nullptr,
                  [&](eng::GameObject& g) {
            g.transform().setPosition({at, 0, 0});
            auto part = [&](const char* name, bool drawn) {
                auto o = eng::GameObject::createDetached(name);
                gw::addBox(*o, 2, 2);
                if (drawn) gw::addSprite(*o, 2, 2, order);
                return g.adoptChild(std::move(o));
            };
            if (kind == Prop::Locker) {
                auto* l = g.addComponent<LockerObject>();
                l->isAngleBased = false;
                l->isColliderBased = true;
                l->CloseStateImage = part("Closed", true);
                l->OpenStateImage = {part("Open", true)};
                eng::Ref<LockerObject> r(l);
                isOpen = [r] { return r && r->CurrentState() == lockerState::open; };
            } else if (kind == Prop::Curtain) {
                auto* c = g.addComponent<CurtainHandler>();
                c->isColliderBased = true;
                c->CurtainObject = part("Cloth", true);
                eng::Ref<CurtainHandler> r(c);
                isOpen = [r] { return r && r->CurrentState() == curtainState::open; };
            } else {
                gw::addSprite(g, 2, 2, order);  // the gate
                auto* c = g.addComponent<CellDoorHandler>();
                c->OpenState = part("OpenShape", false)->getComponent<eng::Collider2D>();
                c->CloseState = part("ClosedShape", false)->getComponent<eng::Collider2D>();
                eng::Ref<eng::GameObject> green(part("Green", false));
                c->GreenLight = green;
                isOpen = [green] { return green && green->activeSelf(); };
            }
        });
        return isOpen;
    }
};

TEST_P(PropStack, APressWhereTwoPropsOverlapWorksTheOneDrawnInFrontWhicheverCameFirst) {
    const StackCase& c = GetParam();
    for (bool frontFirst : {true, false}) {
        SCOPED_TRACE(frontFirst ? "the front one made first" : "the front one made last");
        gw::World fresh;
        std::function<bool()> front, behind;
        if (frontFirst) {
            front = make(c.front, 0, 9);
            behind = make(c.behind, 1, 5);
        } else {
            behind = make(c.behind, 1, 5);
            front = make(c.front, 0, 9);
        }
        fresh.begin();
        fresh.seconds(0.6f);  // a cell's gate slides shut first
        ASSERT_FALSE(front());
        ASSERT_FALSE(behind());
        fresh.down({0.5f, 0, 0});
        fresh.up();
        fresh.seconds(0.6f);
        EXPECT_TRUE(front());
        EXPECT_FALSE(behind());
        // Away from the overlap, the one behind answers as ever.
        fresh.down({1.8f, 0, 0});
        fresh.up();
        fresh.seconds(0.6f);
        EXPECT_TRUE(behind());
        EXPECT_FALSE(ItemMover::stop);
        EXPECT_FALSE(CameraController::stop);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PropStack,
    ::testing::Values(StackCase{"LockerOverCurtain", Prop::Locker, Prop::Curtain},
                      StackCase{"CurtainOverLocker", Prop::Curtain, Prop::Locker},
                      StackCase{"CellOverLocker", Prop::Cell, Prop::Locker},
                      StackCase{"LockerOverCell", Prop::Locker, Prop::Cell},
                      StackCase{"CurtainOverCell", Prop::Curtain, Prop::Cell}),
    [](const ::testing::TestParamInfo<StackCase>& i) { return std::string(i.param.name); });

// ---------------- every room's lockers ----------------

struct LockerSpots : room::RoomTest, ::testing::WithParamInterface<const char*> {
    LockerSpots() : RoomTest(GetParam()) {}
};

// Whatever starts inside a locker can be reset back into its spot (by the juicer, the sink, a drop
// in the sky): every such spot frees what arrives while its locker is open and keeps it locked
// while the locker is closed.
TEST_P(LockerSpots, EverySpotAnItemStartsInInsideALockerFollowsThatLocker) {
    int spots = 0;
    eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& root) {
        root.visit([&](eng::GameObject& g) {
            auto* locker = g.getComponent<LockerObject>();
            if (!locker) return;
            for (const auto& ref : locker->arrayOfAreaUnderConsidration) {
                eng::Collider2D* a = ref.get();
                auto* place = a ? a->gameObject().getComponent<PlacingObjectData>() : nullptr;
                if (!place) continue;
                std::vector<eng::Transform*> at;
                for (const auto& p : place->arrayOfPoints) at.push_back(p.get());
                if (at.empty()) at.push_back(&a->transform());
                for (eng::Transform* spot : at) {
                    if (!spot || spot->childCount() == 0 || !spot->child(0)->gameObject().getComponent<Interactable>())
                        continue;
                    ++spots;
                    auto* rule = spot->gameObject().getComponent<ForHandlingLockerOnReset>();
                    EXPECT_TRUE(rule && rule->myLocker.get() == locker)
                        << spot->gameObject().path() << " (inside " << g.path() << ")";
                }
            }
        });
    });
    if (std::string(GetParam()) != "Garden") {
        EXPECT_GT(spots, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, LockerSpots, ::testing::Values("Home", "Station", "Kitchen", "Garden"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// ---------------- the kitchen ----------------

const eng::Vec3 kFridgeDoor{-11.8f, -1.2f, 0}, kFridgeTop{-11.8f, 0.8f, 0}, kCupboard{-2.9f, 1.65f, 0}, kSink{-9.95f, -0.1f, 0};
const eng::Vec3 kJuicerButton{-8.5f, 0.0f, 0}, kCapClosed{-8.0f, 1.7f, 0}, kFruitSpot{-8.0f, 1.0f, 0};
const eng::Vec3 kWoodArea{8.05f, -1.8f, 0}, kFire{8.4f, -1.6f, 0}, kMantel{9.2f, 0.85f, 0};

struct BackCase {
    const char* name;
    bool fruit;              // the orange juiced back into the fridge; else a glass washed back into the cupboard
    bool closedMeanwhile;    // the locker is shut while the thing is away
};

struct KitchenBack : room::RoomTest, ::testing::WithParamInterface<BackCase> {
    KitchenBack() : RoomTest("Kitchen") {}
};

TEST_P(KitchenBack, AThingSentBackIntoAnOpenLockerCanBePickedUpAndAClosedOneKeepsItLocked) {
    const BackCase& c = GetParam();
    auto* locker = comp<KitchenLocker>(c.fruit ? "Room/Fridge" : "Room/Cupboard");
    const eng::Vec3 door = c.fruit ? kFridgeDoor : kCupboard;
    eng::GameObject* thing = obj(c.fruit ? "Room/Fridge/Top/P/Orange" : "Room/Cupboard/Shelf/P0/Glass3");
    eng::Transform* home = thing->transform().parent();
    lookAt(c.fruit ? -9.0f : -6.4f);
    tap(door);
    seconds(0.3f);
    ASSERT_FALSE(lockerIsClosed(*locker));
    if (c.fruit) {
        tap(kCapClosed);
        seconds(0.2f);
        carry(thing, kFruitSpot);
        ASSERT_EQ(thing->transform().parent(), comp<JucierMachine>("Room/Juicer")->JucierChild.get());
        tap(kJuicerButton);
        seconds(0.3f);  // the release is the mover's for 0.05 s
        if (c.closedMeanwhile) tap(kFridgeTop);  // above its shelves: a press lower down takes the melon out
        seconds(2.0f);
    } else {
        carry(thing, kSink, 0.1f);  // let go; it shrinks away in the sink and is then sent back
        if (c.closedMeanwhile) tap(door);
        seconds(0.8f);
    }
    frames(2);
    ASSERT_EQ(thing->transform().parent(), home);
    EXPECT_EQ(lockerIsClosed(*locker), c.closedMeanwhile);
    EXPECT_EQ(thing->getComponent<Interactable>()->isAllowToDrag, !c.closedMeanwhile);
    expectUnlocked();

    // A press on it takes it out of the open locker; on the closed one it opens the door instead.
    eng::Vec3 at = thing->transform().position();
    down(at);
    if (c.closedMeanwhile) {
        EXPECT_FALSE(ItemMover::selectedItem);
        EXPECT_FALSE(lockerIsClosed(*locker));
        up();
    } else {
        EXPECT_EQ(ItemMover::selectedItem.get(), thing);
        moveTo(at + eng::Vec3{0, -1.5f, 0});
        up();
        seconds(0.8f);
        EXPECT_NE(thing->transform().parent(), home);
        EXPECT_FALSE(lockerIsClosed(*locker));
    }
    seconds(0.3f);
    expectUnlocked();
}

INSTANTIATE_TEST_SUITE_P(Things, KitchenBack,
                         ::testing::Values(BackCase{"FruitIntoTheOpenFridge", true, false},
                                           BackCase{"FruitIntoTheFridgeShutMeanwhile", true, true},
                                           BackCase{"GlassIntoTheOpenCupboard", false, false},
                                           BackCase{"GlassIntoTheCupboardShutMeanwhile", false, true}),
                         [](const ::testing::TestParamInfo<BackCase>& i) { return std::string(i.param.name); });

struct KitchenFire : room::RoomTest {
    KitchenFire() : RoomTest("Kitchen") {}
};

TEST_F(KitchenFire, TheLighterGoesBackOnTheMantelAndTheFireGoesOutWhenItsWoodIsTakenAway) {
    lookAt(6.9f);
    eng::GameObject* lighter = obj("Room/Fireplace/Mantel/Lighter");
    eng::GameObject* wood = obj("Room/Wood1");
    auto* fire = comp<ForFireArea>("Room/Fireplace/WoodArea");
    eng::ParticleSystem* flames = fire->Fire.get();
    const eng::Vec3 woodHome = wood->transform().position();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "lit" : "lit again");
        carry(wood, kWoodArea);
        ASSERT_TRUE(fire->hasWood());
        pick(lighter, kFire);
        seconds(0.1f);
        EXPECT_TRUE(flames->isEmitting());
        // Back up where it came from.
        moveTo(kMantel);
        up();
        seconds(0.8f);
        EXPECT_EQ(lighter->transform().parent(), &obj("Room/Fireplace/Mantel")->transform());
        EXPECT_TRUE(flames->isEmitting());
        expectUnlocked();
        // The wood taken out: the fire goes out.
        carry(wood, woodHome);
        frames(2);
        EXPECT_FALSE(flames->isEmitting());
        EXPECT_FALSE(fire->hasWood());
    }
    expectUnlocked();
}

// Set down on the hearth, in front of the fire place, the lighter is drawn in front of the flames;
// the wood they burn is drawn behind them.
TEST_F(KitchenFire, ALighterOnTheHearthIsDrawnInFrontOfTheFlamesAndTheWoodBehindThem) {
    lookAt(6.9f);
    eng::GameObject* lighter = obj("Room/Fireplace/Mantel/Lighter");
    eng::GameObject* wood = obj("Room/Wood1");
    auto* flames = comp<ForFireArea>("Room/Fireplace/WoodArea")->Fire.get();
    carry(wood, kWoodArea);
    pick(lighter, kFire);
    seconds(0.1f);
    ASSERT_TRUE(flames->isEmitting());
    moveTo({8.4f, -2.1f, 0});
    up();
    seconds(0.8f);
    ASSERT_EQ(lighter->transform().parent(), &obj("Room")->transform());
    EXPECT_TRUE(eng::Renderer2D::drawnBefore(*flames, *picture(lighter)));
    EXPECT_TRUE(eng::Renderer2D::drawnBefore(*picture(wood), *flames));
    expectUnlocked();
}

// ---------------- the garden ----------------

struct GardenPatch : room::RoomTest {
    GardenPatch() : RoomTest("Garden") {}
};

// The stream runs down to the ground when no can stands under the tap, and into the can when one
// does, from the first time the tap is turned on.
TEST_F(GardenPatch, TheTapsStreamReachesTheGroundOrTheCanFromTheFirstTimeItRuns) {
    const eng::Vec3 tapHandle{-11.15f, 0.2f, 0}, underTap{-10.6f, -2.0f, 0};
    eng::GameObject* can = obj("Room/WaterCan");
    lookAt(-8.5f);
    float groundTop = comp<eng::BoxCollider2D>("Room/Floor")->bounds().max.y;
    auto streamBottom = [&] { return picture(obj("Room/Tap/Faucet/Stream"))->bounds().min.y; };

    tap(tapHandle);
    seconds(0.5f);
    ASSERT_TRUE(comp<WaterCanFill>("Room/Tap")->turnedOn());
    ASSERT_TRUE(obj("Room/Tap/Faucet/Stream")->activeInHierarchy());
    EXPECT_LE(streamBottom(), groundTop) << "the first stream stops in mid-air";

    carry(can, underTap);
    ASSERT_EQ(can->transform().parent(), &obj("Room/TapSpot/P")->transform());
    frames(1);
    eng::Bounds2D body = can->getComponent<eng::BoxCollider2D>()->bounds();
    EXPECT_LE(streamBottom(), body.max.y);  // into the can
    EXPECT_GT(streamBottom(), body.min.y);  // not through it

    carry(can, {-8.6f, -2.0f, 0});
    frames(1);
    EXPECT_LE(streamBottom(), groundTop);
    tap(tapHandle);
    seconds(0.3f);
    expectUnlocked();
}

// The empty seed bag and the shovel left lying on the patch stand around the flower's stem: the
// grown flower is drawn in front of them.
TEST_F(GardenPatch, ThingsLeftOnThePatchDoNotHideTheGrownFlower) {
    eng::GameObject* shovel = obj("Room/Shovel");
    eng::GameObject* bag = obj("Room/Bench/P0/SeedBagRed");
    auto* mud = comp<MudDigging>("MudPatchA");
    lookAt(-5.0f);
    carry(shovel, {-5.8f, -1.2f, 0}, 0.1f);
    seconds(3.2f);
    lookAt(-2.5f);
    carry(bag, {-5.4f, -1.2f, 0}, 0.1f);
    seconds(4.0f);
    lookAt(-5.0f);
    carry(shovel, {-5.8f, -1.2f, 0}, 0.1f);
    seconds(2.7f);
    ASSERT_TRUE(mud->isReady);
    mud->Flower->transform().setLocalScale({1, 1, 1});  // grown
    frames(2);

    eng::SpriteRenderer* flower = picture(mud->Flower.get());
    eng::Bounds2D f = flower->bounds();
    for (eng::GameObject* g : {bag, shovel}) {
        SCOPED_TRACE(g->name);
        ASSERT_TRUE(picture(g)->bounds().intersects(f)) << "lies over the flower";
        EXPECT_TRUE(eng::Renderer2D::drawnBefore(*picture(g), *flower));
    }
    expectUnlocked();
}

// ---------------- a held guitar ----------------

struct HomeHolding : room::RoomTest {
    HomeHolding() : RoomTest("Home", 2) {}
    void tapBarButton() {
        auto* rt = obj("CharacterBarCanvas/SafeArea/CharacterButton")->getComponent<eng::RectTransform>();
        eng::Rect r;
        ASSERT_TRUE(rt->screenRect(r));
        eng::Input::touchDown(0, {r.x + r.w / 2, r.y + r.h / 2});
        frames(1);
        eng::Input::touchUp(0);
        frames(1);
        seconds(0.9f);
    }
    // Carries by the point `grab` so that `what`'s position ends at `to`.
    void carryBy(eng::GameObject* what, eng::Vec3 grab, eng::Vec3 to) {
        eng::Vec3 offset = grab - what->transform().position();
        pick(what, to + offset, offset);
        up();
        seconds(0.8f);
    }
};

// A seated character's guitar is drawn right in front of its arm and body, from the frame it sits
// down on and for as long as it sits, and so in front of the cake on the floor beside the chair.
TEST_F(HomeHolding, AHeldGuitarIsDrawnWithItsSeatedHolderFromTheFirstFrame) {
    tapBarButton();
    auto* mia = named("Mia")->getComponent<CharacterManager>();
    ASSERT_NE(mia, nullptr);
    eng::Vec3 grab = mia->transform().position() + eng::Vec3{0, 0.15f * mia->transform().lossyScale().y, 0};
    carryBy(&mia->gameObject(), grab, {-7.6f, -2.4f, 0});
    ASSERT_FALSE(mia->isInCharacterBar);
    eng::GameObject* guitar = obj("CharacterProps/Guitar");
    carryBy(guitar, guitar->transform().position() + eng::Vec3{0, 0.05f, 0}, mia->handPoint(1)->position());
    ASSERT_EQ(mia->heldItem(1), guitar->getComponent<Interactable>());

    eng::Transform* seat = comp<PlacingObjectData>("CharacterSeats/ChairLeft")->arrayOfPoints[0].get();
    lookAt(-5.0f);
    grab = mia->transform().position() + eng::Vec3{0, 0.15f * mia->transform().lossyScale().y, 0};
    pick(&mia->gameObject(), seat->position() + (grab - mia->transform().position()), grab - mia->transform().position());
    up();
    eng::SpriteRenderer* cake = picture(obj("Room/Cake"));
    eng::SpriteRenderer* held = picture(guitar);
    bool seated = false;
    for (int f = 0; f < 120; ++f) {
        frames(1);
        if (!seated && mia->transform().parent() != seat) continue;
        seated = true;
        if (held->sortingLayerName == "Drag_Layer") continue;  // still settling from the carry
        int body = 0;
        bool any = false;
        for (eng::SpriteRenderer* sr : mia->gameObject().getComponentsInChildren<eng::SpriteRenderer>(true)) {
            if (sr == held) continue;
            body = any ? std::max(body, sr->sortingOrder) : sr->sortingOrder;
            any = true;
        }
        ASSERT_EQ(held->sortingOrder, body + 1) << "frame " << f;
        ASSERT_EQ(held->sortingLayerName, "Default") << "frame " << f;
        ASSERT_TRUE(eng::Renderer2D::drawnBefore(*cake, *held)) << "frame " << f;
    }
    EXPECT_TRUE(seated);
    EXPECT_EQ(mia->heldItem(1), guitar->getComponent<Interactable>());
    expectUnlocked();
}

}  // namespace
