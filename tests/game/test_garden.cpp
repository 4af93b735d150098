// The garden played headless from its scene file: the four steps on a mud patch, in order and out of
// order, both patches, the third patch at the far end, the can at the tap and over a patch.
#include "engine/tween/Tween.h"
#include "game/core/Claims.h"
#include "game/props/activities/ActivityCommon.h"
#include "game/props/activities/Garden.h"
#include "tests/game/RoomTest.h"

namespace {

const eng::Vec3 kDigA{-5.8f, -1.2f, 0}, kDigB{-2.5f, -1.2f, 0};
const eng::Vec3 kSowA{-5.4f, -1.2f, 0}, kSowB{-2.1f, -1.2f, 0};
const eng::Vec3 kOverPatchA{-4.2f, -1.1f, 0};  // the can held here has its spout over patch A
const eng::Vec3 kUnderTap{-10.6f, -2.0f, 0}, kTapHandle{-11.15f, 0.2f, 0};  // the red handle on top

struct Garden : room::RoomTest {
    Garden() : RoomTest("Garden") {}
    void SetUp() override {
        RoomTest::SetUp();
        shovel = obj("Room/Shovel");
        can = obj("Room/WaterCan");
        bag[0] = obj("Room/Bench/P0/SeedBagRed");
        bag[1] = obj("Room/Bench/P1/SeedBagYellow");
        bag[2] = obj("Room/Bench/P2/SeedBagPurple");
        mudA = comp<MudDigging>("MudPatchA");
        mudB = comp<MudDigging>("MudPatchB");
    }
    static bool draggable(eng::GameObject* g) { return g->getComponent<Interactable>()->isAllowToDrag; }
    static float flowerScale(MudDigging* m) { return m->Flower->transform().localScale().x; }
    WaterCan* wc() const { return can->getComponent<WaterCan>(); }
    void setWater(float lower, float upper) {
        activity::setLevel(*wc()->LowerLayer, lower);
        activity::setLevel(*wc()->UpperLayer, upper);
    }
    float lower() const { return activity::levelOf(*wc()->LowerLayer); }
    float upper() const { return activity::levelOf(*wc()->UpperLayer); }
    void dig(eng::Vec3 where) {
        lookAt(-5.0f);
        carry(shovel, where, 0.1f);
        seconds(3.2f);
    }
    void sow(int which, eng::Vec3 where) {
        lookAt(-2.5f);
        carry(bag[which], where, 0.1f);
        seconds(4.0f);
    }
    // Patch A dug, sown with the first bag and covered by the shovel: ready for water.
    bool readyPatchA() {
        dig(kDigA);
        sow(0, kSowA);
        lookAt(-5.0f);
        carry(shovel, kDigA, 0.1f);
        seconds(2.7f);
        return mudA->isReady;
    }
    // Holds the can over patch A for `s` seconds, then lets go.
    void pourOverA(float s) {
        lookAt(-6.0f);
        pick(can, kOverPatchA);
        seconds(s);
        up();
        seconds(1.0f);
    }

    eng::GameObject* shovel = nullptr;
    eng::GameObject* can = nullptr;
    eng::GameObject* bag[3] = {};
    MudDigging* mudA = nullptr;
    MudDigging* mudB = nullptr;
};

}  // namespace

TEST_F(Garden, ShovelLeftOnTheGrassIsDraggableAgainHalfASecondLater) {
    lookAt(-7.0f);
    carry(shovel, {-9.5f, -1.6f, 0}, 0.1f);
    EXPECT_FALSE(draggable(shovel));  // waiting to see where it landed
    seconds(0.5f);
    EXPECT_TRUE(draggable(shovel));
    EXPECT_EQ(shovel->transform().parent(), &obj("Room")->transform());
    EXPECT_FALSE(mudA->isDigged);
    expectUnlocked();
}

TEST_F(Garden, DigSowCoverAndWaterInOrderGrowsTheChosenFlower) {
    dig(kDigA);
    EXPECT_TRUE(mudA->isDigged);
    EXPECT_FALSE(mudA->DigArea->enabled());
    EXPECT_TRUE(mudA->SeedArea->enabled());
    EXPECT_TRUE(mudA->artChild(3)->activeSelf());   // the hole
    EXPECT_FALSE(mudA->artChild(2)->activeSelf());  // the fresh grass is gone
    EXPECT_TRUE(draggable(shovel));
    EXPECT_EQ(shovel->transform().parent(), &obj("Room")->transform());  // released onto the grass
    expectUnlocked();

    sow(2, kSowA);
    EXPECT_TRUE(mudA->isSeeded);
    EXPECT_EQ(mudA->Flower->getComponent<eng::SpriteRenderer>()->sprite->name(), "flower_purple");  // third sprite
    EXPECT_FALSE(mudA->SeedArea->enabled());
    EXPECT_TRUE(mudA->AfterDigArea->enabled());
    EXPECT_TRUE(draggable(bag[2]));
    EXPECT_FALSE(bag[2]->transform().getComponentInChildren<eng::ParticleSystem>()->isEmitting());

    lookAt(-5.0f);
    carry(shovel, kDigA, 0.1f);
    seconds(2.7f);
    EXPECT_TRUE(mudA->isReady);
    EXPECT_TRUE(mudA->artChild(1)->activeSelf());   // the mound
    EXPECT_FALSE(mudA->artChild(3)->activeSelf());  // the hole is covered
    EXPECT_FALSE(mudA->AfterDigArea->enabled());

    setWater(WaterCan::kLowerFull, WaterCan::kUpperFull);
    float before = flowerScale(mudA);
    pourOverA(3.0f);
    // 0.1 a second of pouring, from the end of the 0.5 s tilt until 0.5 s after the can is let go:
    // the flower grows by what the can loses.
    float poured = 0.73f - (lower() + upper());
    EXPECT_NEAR(poured, 0.3f, 0.03f);
    EXPECT_NEAR(flowerScale(mudA), before + poured, 0.01f);
    EXPECT_FALSE(wc()->IsEmpty);  // the can was let go: it stopped and tilted back
    EXPECT_NEAR(wc()->CanToRotate->transform().localEulerAngles().z, 0.f, 0.5f);
    expectUnlocked();
}

TEST_F(Garden, StepsOutOfOrderChangeNothing) {
    // A seed bag on an undug patch finds no seed area: it lands on the grass.
    sow(0, kSowA);
    EXPECT_FALSE(mudA->isSeeded);
    EXPECT_TRUE(draggable(bag[0]));
    EXPECT_EQ(bag[0]->transform().parent(), &obj("Room")->transform());

    // Watering a dug, empty hole (and then a sown, uncovered one) grows nothing.
    dig(kDigA);
    setWater(WaterCan::kLowerFull, WaterCan::kUpperFull);
    float before = flowerScale(mudA);
    pourOverA(2.0f);
    EXPECT_FLOAT_EQ(flowerScale(mudA), before);
    EXPECT_LT(lower() + upper(), 0.73f - 0.1f);  // it did pour

    sow(1, kSowA);
    pourOverA(2.0f);
    EXPECT_FLOAT_EQ(flowerScale(mudA), before);

    // The shovel on the sown patch covers it; a third drop finds nothing to do.
    lookAt(-5.0f);
    const eng::Vec3 handle{0, 0.7f, 0};  // the bags lie around the blade
    carry(shovel, kDigA, 0.1f, handle);
    seconds(2.7f);
    EXPECT_TRUE(mudA->isReady);
    carry(shovel, kDigA, 0.1f, handle);
    seconds(0.6f);
    EXPECT_TRUE(draggable(shovel));
    EXPECT_EQ(shovel->transform().parent(), &obj("Room")->transform());
}

TEST_F(Garden, BothPatchesKeepTheirOwnStepsAndFlowers) {
    dig(kDigA);
    dig(kDigB);
    EXPECT_TRUE(mudA->isDigged);
    EXPECT_TRUE(mudB->isDigged);
    sow(1, kSowA);
    sow(2, kSowB);
    EXPECT_EQ(mudA->Flower->getComponent<eng::SpriteRenderer>()->sprite->name(), "flower_yellow");
    EXPECT_EQ(mudB->Flower->getComponent<eng::SpriteRenderer>()->sprite->name(), "flower_purple");
    // Covering B leaves A sown but open.
    lookAt(-3.0f);
    carry(shovel, kDigB, 0.1f);
    seconds(2.7f);
    EXPECT_TRUE(mudB->isReady);
    EXPECT_FALSE(mudA->isReady);
    EXPECT_TRUE(mudA->AfterDigArea->enabled());
}

TEST_F(Garden, TapFillsACanStandingUnderItAndElseMakesAPuddle) {
    auto* faucet = comp<WaterCanFill>("Room/Tap");
    eng::Transform* puddle = &obj("Room/Puddle")->transform();
    lookAt(-7.8f);
    setWater(0, 0);

    {
        Claim popup = Claim::take(ClaimKind::UI);  // a popup holds the screen: the tap stays off
        tap(kTapHandle);
        EXPECT_FALSE(faucet->turnedOn());
    }
    tap(kTapHandle);
    EXPECT_TRUE(faucet->turnedOn());
    EXPECT_FALSE(wc()->IsFilling);  // no can under it
    seconds(1.0f);
    EXPECT_NEAR(puddle->localScale().x, 0.1f, 0.01f);

    carry(can, kUnderTap, 0.6f);
    ASSERT_EQ(can->transform().parent(), &obj("Room/TapSpot/P")->transform());
    EXPECT_TRUE(wc()->IsFilling);
    float puddleNow = puddle->localScale().x;
    float start = lower();
    seconds(3.0f);
    EXPECT_NEAR(lower() - start, 0.30f, 0.02f);  // the body first
    EXPECT_FLOAT_EQ(upper(), 0.f);
    EXPECT_FLOAT_EQ(puddle->localScale().x, puddleNow);  // the water goes into the can

    // Taken away mid-fill: the filling stops at once.
    pick(can, {-8.0f, -1.0f, 0});
    EXPECT_FALSE(wc()->IsFilling);
    float held = lower();
    seconds(0.5f);
    EXPECT_FLOAT_EQ(lower(), held);
    moveTo(kUnderTap);
    up();
    seconds(6.0f);
    EXPECT_NEAR(lower(), WaterCan::kLowerFull, 1e-4f);
    EXPECT_NEAR(upper(), WaterCan::kUpperFull, 1e-4f);
    EXPECT_FALSE(wc()->IsFilling);  // full: the water runs over again
    float overflow = puddle->localScale().x;
    seconds(0.5f);
    EXPECT_GT(puddle->localScale().x, overflow);

    tap(kTapHandle);  // off: the puddle dries at the rate it grew
    EXPECT_FALSE(faucet->turnedOn());
    seconds(puddle->localScale().x * 10 + 0.2f);
    EXPECT_FLOAT_EQ(puddle->localScale().x, 0.f);
}

TEST_F(Garden, AnEmptyCanTiltsAndStopsAndLeavingThePatchTiltsItBack) {
    ASSERT_TRUE(readyPatchA());

    setWater(0, 0);
    lookAt(-6.0f);
    pick(can, kOverPatchA);
    seconds(0.7f);
    EXPECT_FALSE(wc()->IsEmpty);  // nothing to pour
    float before = flowerScale(mudA);
    seconds(1.0f);
    EXPECT_FLOAT_EQ(flowerScale(mudA), before);

    // Filled while held (as if just from the tap), it pours once it tilts again over the patch.
    setWater(0.3f, 0);
    moveTo({-8.0f, 0.5f, 0});
    seconds(0.6f);
    EXPECT_NEAR(wc()->CanToRotate->transform().localEulerAngles().z, 0.f, 0.5f);
    moveTo(kOverPatchA);
    seconds(1.0f);
    EXPECT_TRUE(wc()->IsEmpty);
    EXPECT_GT(flowerScale(mudA), before);
    moveTo({-8.0f, 0.5f, 0});  // the spout leaves the patch
    EXPECT_FALSE(wc()->IsEmpty);
    seconds(0.6f);
    EXPECT_NEAR(wc()->CanToRotate->transform().localEulerAngles().z, 0.f, 0.5f);
    up();
    seconds(0.7f);
    expectUnlocked();
}

TEST_F(Garden, ADigCutShortStillGivesTheShovelBack) {
    lookAt(-5.0f);
    carry(shovel, kDigA, 0.1f);
    seconds(1.2f);  // in the middle of the dig
    ASSERT_FALSE(draggable(shovel));
    eng::Tweens::killAll(&shovel->transform());
    frames(1);
    EXPECT_TRUE(draggable(shovel));
    expectUnlocked();
}

TEST_F(Garden, LeavingTheGardenMidDigAndMidPourLeavesNothingRunning) {
    lookAt(-5.0f);
    carry(shovel, kDigA, 0.1f);
    seconds(1.0f);
    setWater(WaterCan::kLowerFull, 0);
    lookAt(-6.0f);
    pick(can, kOverPatchA);
    seconds(0.8f);
    ASSERT_TRUE(wc()->IsEmpty);  // pouring, its loop playing
    std::string error;
    ASSERT_TRUE(eng::SceneManager::loadNow("Kitchen", &error)) << error;
    frames(3);
    up();
    seconds(1.0f);
    expectUnlocked();
    EXPECT_FALSE(eng::GameObject::find("SoundManager")->transform().find("loopSource")->gameObject().getComponent<eng::AudioSource>()->isPlaying());
}

// The third patch, under the washing line at the far end, goes through the same four steps and grows
// the flower of the bag sown there, so one visit can grow all three kinds.
TEST_F(Garden, TheThirdPatchGrowsTheFlowerOfItsOwnBag) {
    auto* mudC = comp<MudDigging>("MudPatchC");
    ASSERT_NE(mudC, nullptr);
    lookAt(9.0f);
    // The child has brought the shovel, the purple seeds and the full can over to this end.
    shovel->transform().setPosition({7.9f, -1.6f, 0});
    bag[2]->transform().setParent(&obj("Room")->transform(), false);
    bag[2]->transform().setPosition({11.3f, -1.7f, 0});
    can->transform().setPosition({12.6f, -2.0f, 0});
    setWater(WaterCan::kLowerFull, WaterCan::kUpperFull);
    frames(2);

    carry(shovel, {9.1f, -1.2f, 0}, 0.1f);
    seconds(3.2f);
    EXPECT_TRUE(mudC->isDigged);
    carry(bag[2], {9.7f, -1.2f, 0}, 0.1f);
    seconds(4.0f);
    EXPECT_TRUE(mudC->isSeeded);
    EXPECT_EQ(mudC->Flower->getComponent<eng::SpriteRenderer>()->sprite->name(), "flower_purple");
    carry(shovel, {9.1f, -1.2f, 0}, 0.1f);
    seconds(2.7f);
    ASSERT_TRUE(mudC->isReady);
    pick(can, {10.7f, -1.1f, 0});
    seconds(7.5f);
    up();
    seconds(1.0f);
    EXPECT_NEAR(flowerScale(mudC), 1.f, 1e-3f);
    // Grown, it stands clear of the towel on the washing line above it.
    eng::Bounds2D flower = mudC->Flower->getComponent<eng::SpriteRenderer>()->bounds();
    eng::Bounds2D towel = obj("Room/WashingLine/Hanger/Towel")->getComponent<eng::SpriteRenderer>()->bounds();
    EXPECT_LT(flower.max.y, towel.min.y);
    EXPECT_FALSE(mudA->isDigged);  // the other patches were never touched
    EXPECT_FALSE(mudB->isDigged);
    expectUnlocked();
}

// Something else standing on the patch (the shovel, after covering) that the spout passes over while
// it pours does not stop the pouring: only the spout leaving the patch does.
TEST_F(Garden, PouringGoesOnWhileTheSpoutPassesOverTheShovelStandingOnThePatch) {
    ASSERT_TRUE(readyPatchA());
    eng::Bounds2D standing = shovel->getComponent<eng::BoxCollider2D>()->bounds();
    ASSERT_GT(standing.min.x, -6.8f);  // it stands inside the patch's reach
    ASSERT_LT(standing.max.x, -4.4f);

    setWater(0.5f, 0);
    lookAt(-5.0f);
    pick(can, {-3.4f, -1.1f, 0});  // the spout over the patch, clear of the shovel
    seconds(1.0f);
    ASSERT_TRUE(wc()->IsEmpty);
    moveTo({standing.center().x + 1.2f, -1.1f, 0});  // the spout over the shovel
    seconds(0.3f);
    moveTo({-3.4f, -1.1f, 0});  // and off it again, still over the patch
    seconds(0.3f);
    EXPECT_TRUE(wc()->IsEmpty);
    EXPECT_TRUE(wc()->CFW->isTriggered);
    float growing = flowerScale(mudA);
    seconds(0.5f);
    EXPECT_GT(flowerScale(mudA), growing);
    up();
    seconds(1.0f);
    EXPECT_FALSE(wc()->IsEmpty);  // let go: it stops half a second later
    expectUnlocked();
}
