// The kitchen played headless from its scene file: the juicer with its jug and glasses, the oven,
// the fire place, the bubble machine and the cruet.
#include "engine/audio/AudioSystem.h"
#include "game/core/Claims.h"
#include "game/props/activities/ActivityCommon.h"
#include "game/props/activities/Kitchen.h"
#include "game/props/activities/SmallProps.h"
#include "tests/game/RoomTest.h"

namespace {

const eng::Vec3 kJuicerButton{-8.5f, 0.0f, 0}, kCapClosed{-8.0f, 1.7f, 0}, kFruitSpot{-8.0f, 1.0f, 0};
const eng::Vec3 kOverGlass1{-5.6f, 0.5f, 0}, kOverGlass2{-4.7f, 0.5f, 0}, kShelfSpot{-4.75f, 1.9f, 0};
const eng::Vec3 kDoorClosed{-2.9f, -1.13f, 0}, kDoorOpen{-2.9f, -2.05f, 0}, kOvenStart{-2.3f, 0.2f, 0},
    kOvenInside{-2.9f, -1.1f, 0};
const eng::Vec3 kWoodArea{8.05f, -1.8f, 0}, kFire{8.4f, -1.6f, 0}, kBubbles{10.7f, -1.4f, 0};

struct Kitchen : room::RoomTest {
    Kitchen() : RoomTest("Kitchen") {}
    void SetUp() override {
        RoomTest::SetUp();
        juicer = comp<JucierMachine>("Room/Juicer");
        jug = obj("Room/Juicer/JugSpot/P/Jug");
        apple = obj("Room/FruitShelf/P0/Apple");
        banana = obj("Room/FruitShelf/P1/Banana");
        glass1 = comp<FillingGlass>("Room/Counter/P0/Glass1");
        glass2 = comp<FillingGlass>("Room/Counter/P1/Glass2");
        oven = comp<ForBaking>("Room/Oven/Start");
        chicken = obj("Room/Table/P0/Chicken");
        fire = comp<ForFireArea>("Room/Fireplace/WoodArea");
    }
    KitchenLocker* cap() const { return juicer->Cap.get(); }
    KitchenLocker* door() const { return oven->ovenDoor.get(); }
    float jugLevel() const { return juicer->juiceLevel(); }
    static float level(FillingGlass* g) { return activity::levelOf(*g->MyFillingLayer); }
    bool jugDraggable() const { return jug->getComponent<Interactable>()->isAllowToDrag; }
    void fillJug(float h) {
        activity::setLevel(*juicer->juiceLayer->getComponent<eng::SpriteRenderer>(), h);
        juicer->isEmpty = false;
    }
    // Opens the cap and puts a fruit into the machine.
    void putInJuicer(eng::GameObject* fruit) {
        lookAt(-6.7f);
        tap(kCapClosed);
        ASSERT_FALSE(lockerIsClosed(*cap()));
        seconds(0.2f);
        carry(fruit, kFruitSpot);
        ASSERT_EQ(fruit->transform().parent(), juicer->JucierChild.get());
    }
    void chickenIntoOven() {
        lookAt(-2.0f);
        tap(kDoorClosed);
        seconds(0.2f);
        ASSERT_FALSE(lockerIsClosed(*door()));
        carry(chicken, kOvenInside);
        ASSERT_EQ(chicken->transform().parent(), oven->OvenPlacingArea.get());
    }

    JucierMachine* juicer = nullptr;
    eng::GameObject* jug = nullptr;
    eng::GameObject* apple = nullptr;
    eng::GameObject* banana = nullptr;
    FillingGlass* glass1 = nullptr;
    FillingGlass* glass2 = nullptr;
    ForBaking* oven = nullptr;
    eng::GameObject* chicken = nullptr;
    ForFireArea* fire = nullptr;
};

}  // namespace

TEST_F(Kitchen, JuicerPressDoesNothingWithoutFruitWithoutJugUnderAPopupOrWhileTheJugHoldsJuice) {
    lookAt(-6.7f);
    tap(kJuicerButton);  // no fruit
    EXPECT_FALSE(juicer->juicing());
    EXPECT_TRUE(juicer->isEmpty);

    putInJuicer(apple);
    {
        Claim popup = Claim::take(ClaimKind::UI);  // a popup holds the screen
        tap(kJuicerButton);
        EXPECT_FALSE(juicer->juicing());
    }
    fillJug(0.2f);  // a jug that still holds juice
    tap(kJuicerButton);
    EXPECT_FALSE(juicer->juicing());

    juicer->isEmpty = true;
    carry(jug, kShelfSpot);  // no jug under the machine
    ASSERT_NE(jug->transform().parent(), juicer->myChild.get());
    tap(kJuicerButton);
    EXPECT_FALSE(juicer->juicing());
    EXPECT_FALSE(lockerIsClosed(*cap()));  // the cap stayed as the child left it
    expectUnlocked();
}

TEST_F(Kitchen, JuicingFillsTheJugWithTheFruitsJuiceAndLeavesTheMachineReady) {
    putInJuicer(banana);
    tap(kJuicerButton);
    ASSERT_TRUE(juicer->juicing());
    EXPECT_TRUE(lockerIsClosed(*cap()));
    EXPECT_FALSE(cap()->enabled());
    EXPECT_FALSE(jugDraggable());
    EXPECT_TRUE(juicer->button->flipX);
    EXPECT_NEAR(jugLevel(), JucierMachine::kJugFull, 1e-5f);
    tap(kCapClosed);  // the lid is inert while the machine works
    EXPECT_TRUE(lockerIsClosed(*cap()));

    seconds(2.1f);
    EXPECT_FALSE(juicer->juicing());
    EXPECT_FALSE(juicer->isEmpty);
    EXPECT_EQ(juicer->setLayer, 1);
    EXPECT_EQ(juicer->juiceLayer->getComponent<eng::SpriteRenderer>()->sprite->name(), "juice_banana");
    EXPECT_FLOAT_EQ(juicer->juiceLayer->getComponent<eng::SpriteRenderer>()->color.a, 1.f);
    EXPECT_EQ(banana->transform().parent(), &obj("Room/FruitShelf/P1")->transform());  // back where it started
    EXPECT_TRUE(jugDraggable());
    EXPECT_FALSE(juicer->button->flipX);
    EXPECT_EQ(juicer->pouring->startColor, juicer->ParticleColor[1]);
    EXPECT_TRUE(lockerIsClosed(*cap()));
    tap(kCapClosed);  // and it opens again
    EXPECT_FALSE(lockerIsClosed(*cap()));
    expectUnlocked();
}

TEST_F(Kitchen, AFruitOfNoKnownKindGivesThePreviousJuice) {
    juicer->setLayer = 2;
    eng::GameObject* wood = obj("Room/Wood1");
    wood->transform().setParent(juicer->JucierChild.get(), false);  // not a fruit at all
    lookAt(-6.7f);
    tap(kJuicerButton);
    ASSERT_TRUE(juicer->juicing());
    seconds(2.1f);
    EXPECT_EQ(juicer->setLayer, 2);
    EXPECT_EQ(juicer->juiceLayer->getComponent<eng::SpriteRenderer>()->sprite->name(), "juice_orange");
}

TEST_F(Kitchen, PouringStopsWhenTheGlassIsFullTheJugIsEmptyOrTheSpoutLeaves) {
    fillJug(JucierMachine::kJugFull);
    lookAt(-6.7f);
    pick(jug, kOverGlass1);
    seconds(4.0f);
    EXPECT_TRUE(glass1->isFilled);
    EXPECT_NEAR(level(glass1), FillingGlass::kFull, 1e-4f);
    EXPECT_NEAR(jugLevel(), JucierMachine::kJugFull - FillingGlass::kFull, 0.01f);
    EXPECT_FALSE(juicer->pouring->isEmitting());  // full: it stopped
    float left = jugLevel();
    seconds(0.5f);
    EXPECT_FLOAT_EQ(jugLevel(), left);

    // The second glass takes what is left, then the empty jug stops.
    moveTo(kOverGlass2);
    seconds(3.0f);
    EXPECT_TRUE(juicer->isEmpty);
    EXPECT_NEAR(level(glass2), left, 0.01f);
    EXPECT_FALSE(glass2->isFilled);
    EXPECT_FALSE(juicer->pouring->isEmitting());

    // A spout that leaves the glass stops pouring and the jug turns back.
    fillJug(0.3f);
    moveTo({-6.5f, 1.2f, 0}, 2);
    seconds(0.3f);
    moveTo(kOverGlass2, 2);
    seconds(1.0f);
    float partway = level(glass2);
    EXPECT_GT(partway, left);
    moveTo({-6.5f, 1.2f, 0}, 2);
    seconds(0.5f);
    EXPECT_NEAR(level(glass2), partway, 0.01f);
    EXPECT_NEAR(juicer->JUG->transform().localEulerAngles().z, 0.f, 0.5f);
    up();
    seconds(0.8f);
    expectUnlocked();

    // A glass that is reset is empty again and takes juice again.
    glass1->getComponent<Interactable>()->ResetMe();
    EXPECT_FALSE(glass1->isFilled);
    EXPECT_FLOAT_EQ(level(glass1), 0.f);
    pick(jug, kOverGlass1);
    seconds(1.0f);
    EXPECT_GT(level(glass1), 0.f);
    up();
    seconds(0.8f);
}

TEST_F(Kitchen, OvenBakesOnlyWithSomethingInsideBehindAClosedDoor) {
    lookAt(-2.0f);
    tap(kOvenStart);  // empty and closed
    EXPECT_FALSE(oven->baking());
    EXPECT_FALSE(oven->myCollider->enabled());

    chickenIntoOven();
    tap(kOvenStart);  // door open
    EXPECT_FALSE(oven->baking());
    EXPECT_FALSE(oven->ready());

    tap(kDoorOpen);
    ASSERT_TRUE(lockerIsClosed(*door()));
    frames(1);
    EXPECT_TRUE(oven->ready());
    {
        Claim popup = Claim::take(ClaimKind::UI);
        tap(kOvenStart);
        EXPECT_FALSE(oven->baking());
        expectUnlocked();
    }

    down(kOvenStart);
    EXPECT_TRUE(oven->baking());
    EXPECT_TRUE(ItemMover::stop);
    EXPECT_TRUE(CameraController::stop);
    EXPECT_FALSE(door()->enabled());
    up();
    expectUnlocked();
    tap(kDoorClosed);  // the door cannot be opened while it bakes
    EXPECT_TRUE(lockerIsClosed(*door()));
    tap(kOvenStart);  // and pressing the oven again changes nothing
    EXPECT_TRUE(oven->baking());
    expectUnlocked();
    seconds(2.0f);
    EXPECT_EQ(chicken->getComponent<eng::SpriteRenderer>()->sprite->name(), "chicken_raw");
    EXPECT_NEAR(oven->Chicken->color.a, 0.5f, 0.03f);

    seconds(2.1f);
    EXPECT_FALSE(oven->baking());
    EXPECT_EQ(chicken->getComponent<eng::SpriteRenderer>()->sprite->name(), "chicken_baked");
    EXPECT_FALSE(lockerIsClosed(*door()));
    EXPECT_TRUE(door()->enabled());
    EXPECT_FLOAT_EQ(oven->Chicken->color.a, 0.f);
    seconds(0.2f);
    EXPECT_TRUE(chicken->getComponent<Interactable>()->isAllowToDrag);
    carry(chicken, {-0.4f, -0.25f, 0});  // out it comes
    EXPECT_NE(chicken->transform().parent(), oven->OvenPlacingArea.get());
    expectUnlocked();
}

TEST_F(Kitchen, TheLighterLightsTheFireOnlyOnceWoodLiesThere) {
    lookAt(6.9f);
    eng::GameObject* lighter = obj("Room/Fireplace/Mantel/Lighter");
    eng::ParticleSystem* flames = fire->Fire.get();
    pick(lighter, kFire);
    seconds(0.3f);
    EXPECT_FALSE(flames->isPlaying());
    moveTo({9.2f, 0.85f, 0});
    up();
    seconds(0.8f);

    carry(obj("Room/Wood1"), kWoodArea);
    EXPECT_TRUE(fire->hasWood());
    EXPECT_TRUE(fire->canBurn());
    pick(lighter, kFire);
    seconds(0.1f);
    EXPECT_TRUE(flames->isEmitting());
    // The wood is still there: it can be lit again at once.
    frames(2);
    EXPECT_TRUE(fire->canBurn());
    up();
    seconds(0.8f);
    expectUnlocked();
}

// The lighter left lying in front of the fire place, still touching it, when the wood goes in: taken
// up and held there, it lights the fire, and only once (the crackle is not replayed while held).
TEST_F(Kitchen, ALighterLyingByTheFireLightsItWhenTakenUpThere) {
    lookAt(6.9f);
    eng::GameObject* lighter = obj("Room/Fireplace/Mantel/Lighter");
    eng::ParticleSystem* flames = fire->Fire.get();
    carry(lighter, {8.4f, -1.9f, 0});  // let go over the fire place with nothing to burn
    ASSERT_FALSE(flames->isPlaying());
    carry(obj("Room/Wood1"), kWoodArea);
    ASSERT_TRUE(fire->canBurn());
    eng::Vec3 lying = lighter->transform().position();
    eng::AudioSystem* audio = eng::AudioSystem::current();
    ASSERT_NE(audio, nullptr);
    audio->clearPlayed();
    pick(lighter, lying + eng::Vec3{0.1f, 0.2f, 0});
    seconds(0.5f);
    EXPECT_TRUE(flames->isEmitting());
    size_t fireSounds = 0;
    for (auto& p : audio->played()) fireSounds += p.clip == fire->FireSound->name();
    EXPECT_EQ(fireSounds, 1u);
    up();
    seconds(0.8f);
    expectUnlocked();
}

TEST_F(Kitchen, BubblesTakeTheColourOfTheBlockThatTouchesTheMachine) {
    auto* machine = comp<ForBublleMachine>("Room/BubbleMachine");
    lookAt(6.9f);
    struct Case {
        const char* block;
        eng::Color want;
    } cases[] = {{"Room/BlockShelf/P1/RedBlock", machine->RedColor},
                 {"Room/BlockShelf/P3/GreenBlock", machine->GreenColor},
                 {"Room/BlockShelf/P2/PurpleBlock", machine->PurpleColor},
                 {"Room/BlockShelf/P0/BlueBlock", machine->BlueColor}};
    for (const Case& c : cases) {
        eng::GameObject* b = obj(c.block);
        ASSERT_NE(b, nullptr) << c.block;
        eng::Vec3 home = b->transform().position();
        pick(b, kBubbles);
        seconds(0.1f);
        EXPECT_EQ(machine->myBubbles->startColor, c.want) << c.block;
        moveTo(home);
        up();
        seconds(0.8f);
    }
    // Anything else leaves the colour as it is.
    pick(obj("Room/Wood2"), kBubbles);
    seconds(0.1f);
    EXPECT_EQ(machine->myBubbles->startColor, machine->BlueColor);
    up();
    seconds(0.8f);
}

TEST_F(Kitchen, FridgeKeepsItsFruitLockedUntilItIsOpened) {
    auto* fridge = comp<KitchenLocker>("Room/Fridge");
    eng::GameObject* orange = obj("Room/Fridge/Top/P/Orange");
    const eng::Vec3 fridgeDoor{-11.8f, -1.2f, 0};
    lookAt(-6.7f);
    EXPECT_TRUE(lockerIsClosed(*fridge));
    EXPECT_FALSE(orange->getComponent<Interactable>()->isAllowToDrag);
    EXPECT_FALSE(obj("Room/Fridge/Top")->getComponent<eng::BoxCollider2D>()->enabled());
    {
        Claim popup = Claim::take(ClaimKind::UI);
        tap(fridgeDoor);
        EXPECT_TRUE(lockerIsClosed(*fridge));
    }
    seconds(0.1f);  // every release is followed by the mover's drop 0.05 s later
    // Not while something is carried.
    pick(apple, {-9.0f, 0.5f, 0});
    ASSERT_TRUE(ItemMover::selectedItem);
    eng::Input::touchUp(0);  // the drop is 0.05 s away: a press now must not open the fridge
    frames(1);
    ASSERT_TRUE(ItemMover::selectedItem);
    down(fridgeDoor);
    EXPECT_TRUE(lockerIsClosed(*fridge));
    up();
    seconds(0.8f);

    down(fridgeDoor);
    EXPECT_FALSE(lockerIsClosed(*fridge));
    EXPECT_TRUE(ItemMover::stop);  // the press is the fridge's
    up();
    expectUnlocked();
    seconds(0.15f);  // an opened fridge frees what it holds a tenth of a second later
    EXPECT_TRUE(orange->getComponent<Interactable>()->isAllowToDrag);
    carry(orange, {-9.0f, -2.0f, 0});
    EXPECT_EQ(orange->transform().parent(), &obj("Room")->transform());
}

TEST_F(Kitchen, LeavingTheRoomMidJuiceMidBakeLeavesNoClaimAndNothingRunning) {
    putInJuicer(apple);
    tap(kJuicerButton);
    ASSERT_TRUE(juicer->juicing());
    fillJug(0.3f);  // and a second machine busy: the oven
    chickenIntoOven();
    tap(kDoorOpen);
    frames(1);
    down(kOvenStart);
    ASSERT_TRUE(oven->baking());
    ASSERT_TRUE(ItemMover::stop);
    std::string error;
    ASSERT_TRUE(eng::SceneManager::loadNow("Garden", &error)) << error;  // the finger still down
    frames(3);
    up();
    seconds(2.5f);
    expectUnlocked();
    EXPECT_EQ(eng::Tweens::activeCount(), 0);
}

// The cruet's shakers come out into the air and shake whenever the cruet is put down on the table
// or the counter (a tap takes it up and puts it back), and go back into their holder when the shake
// ends. Carried, they stay in it, so the child never carries a cruet taller than it looks at rest;
// taken up mid-shake, they are back in it at once.
TEST_F(Kitchen, PuttingTheCruetDownShakesItsSaltAndPepperOutAndBackIntoIt) {
    eng::GameObject* cruet = obj("Room/Table/P1/Cruet");
    HandlingTwoItems* shakers[] = {comp<HandlingTwoItems>("Room/Table/P1/Cruet/Salt"),
                                   comp<HandlingTwoItems>("Room/Table/P1/Cruet/Pepper")};
    eng::Vec3 home[2];
    for (int i = 0; i < 2; ++i) home[i] = shakers[i]->transform().localPosition();
    auto grains = [&](int i) { return shakers[i]->transform().child(0)->gameObject().activeSelf(); };
    auto expectShaking = [&](const char* when) {
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(shakers[i]->isHanded) << when;
            EXPECT_TRUE(shakers[i]->getComponent<eng::BoxCollider2D>()->enabled()) << when;
            EXPECT_GT(shakers[i]->transform().localPosition().y, home[i].y + 0.5f) << when;
            EXPECT_TRUE(grains(i)) << when;
        }
    };
    auto expectHome = [&](const char* when) {
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(shakers[i]->transform().parent(), &cruet->transform()) << when;
            EXPECT_FALSE(shakers[i]->isHanded) << when;
            EXPECT_FALSE(shakers[i]->getComponent<eng::BoxCollider2D>()->enabled()) << when;
            EXPECT_NEAR((shakers[i]->transform().localPosition() - home[i]).length(), 0, 1e-3f) << when;
            EXPECT_NEAR(std::remainder(shakers[i]->transform().localRotation().eulerAngles().z, 360.f), 0, 0.5f) << when;
            EXPECT_FALSE(grains(i)) << when;
        }
    };
    expectHome("at rest");
    lookAt(0.9f);

    {  // a popup holds the screen: the cruet is not taken up and nothing shakes
        Claim popup = Claim::take(ClaimKind::UI);
        tap(at("Room/Table/P1/Cruet"));
        seconds(0.6f);
        expectHome("under a popup");
    }

    tap(at("Room/Table/P1/Cruet/Salt"));  // where a child taps: the shaker standing in the holder
    seconds(0.6f);
    expectShaking("after a tap");
    EXPECT_EQ(cruet->transform().parent(), &obj("Room/Table/P1")->transform()) << "put back where it stood";
    seconds(1.2f);
    expectHome("after the tap's shake");
    EXPECT_TRUE(cruet->getComponent<Interactable>()->isAllowToDrag);
    expectUnlocked();

    // Carried over the chicken it stays as it is; put down by it on the table, it shakes.
    pick(cruet, at("Room/Table/P0/Chicken") + eng::Vec3{0, 1.2f, 0});
    seconds(0.5f);
    expectHome("carried");
    up();
    seconds(0.6f);
    expectShaking("put down by the chicken");
    pick(cruet, {0.0f, 0.5f, 0});
    expectHome("taken up again mid-shake");
    moveTo({-1.6f, -2.0f, 0});  // and let go on the floor: no shake there
    up();
    seconds(2.f);
    expectHome("on the floor");
    EXPECT_EQ(cruet->transform().parent(), &obj("Room")->transform());
    expectUnlocked();
}

// Each machine takes only what it is made for: the teapot does not go into the oven (it would come
// out as a roast chicken), a glass is no fruit for the juicer, a block is no wood for the fire.
TEST_F(Kitchen, MachinesTakeOnlyWhatTheyAreMadeFor) {
    lookAt(-2.0f);
    tap(kDoorClosed);
    seconds(0.3f);
    ASSERT_FALSE(lockerIsClosed(*door()));
    lookAt(-6.7f);
    tap(kCapClosed);
    seconds(0.3f);
    ASSERT_FALSE(lockerIsClosed(*cap()));
    struct Case {
        const char* item;
        float look;
        eng::Vec3 to;
        eng::Transform* spot;
    } cases[] = {
        {"Room/Table/P2/Teapot", -1.0f, kOvenInside, oven->OvenPlacingArea.get()},
        {"Room/Counter/P0/Glass1", -6.7f, kFruitSpot, juicer->JucierChild.get()},
        {"Room/BlockShelf/P0/BlueBlock", 6.9f, kWoodArea, fire->checkForChild[0]->transform().parent()},
    };
    for (const Case& c : cases) {
        eng::GameObject* item = obj(c.item);
        ASSERT_NE(item, nullptr) << c.item;
        lookAt(c.look);
        carry(item, c.to);
        for (eng::Transform* t = item->transform().parent(); t; t = t->parent()) EXPECT_NE(t, c.spot) << c.item;
        expectUnlocked();
    }
    seconds(5.f);
    EXPECT_FALSE(fire->hasWood());
    EXPECT_FALSE(oven->ready());
    // The ones that are made for them still go in.
    lookAt(-2.0f);
    carry(chicken, kOvenInside);
    EXPECT_EQ(chicken->transform().parent(), oven->OvenPlacingArea.get());
}

// A full glass put into the sink is washed: it shrinks away and comes back empty where it started,
// ready to be filled again.
TEST_F(Kitchen, AFullGlassPutInTheSinkComesBackEmptyToItsPlace) {
    eng::GameObject* g = &glass1->gameObject();
    eng::Transform* home = g->transform().parent();
    const eng::Vec3 homeAt = g->transform().position(), size = g->transform().localScale();
    activity::setLevel(*glass1->MyFillingLayer, FillingGlass::kFull);
    glass1->isFilled = true;
    lookAt(-8.0f);
    carry(g, {-9.95f, -0.1f, 0}, 1.0f);
    EXPECT_EQ(g->transform().parent(), home);
    EXPECT_NEAR((g->transform().position() - homeAt).length(), 0, 1e-3f);
    EXPECT_NEAR(g->transform().localScale().x, size.x, 1e-3f);
    EXPECT_FALSE(glass1->isFilled);
    EXPECT_FLOAT_EQ(level(glass1), 0.f);
    expectUnlocked();
    // Refilled from the jug like a new one.
    fillJug(0.5f);
    juicer->setLayer = 0;
    pick(jug, kOverGlass1);
    seconds(1.0f);
    EXPECT_GT(level(glass1), 0.05f);
    up();
    seconds(0.8f);
}
