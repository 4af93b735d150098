// Things that look alive answer a tap; the carry lifts and shows a refused placing; a character eats.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/input/CameraController.h"
#include "game/items/ItemMover.h"
#include "game/props/CurtainHandler.h"
#include "game/props/TapReaction.h"
#include "tests/game/RoomTest.h"

namespace {

// What the child can see of an object and everything under it.
std::string picture(eng::GameObject& g) {
    std::string out;
    auto add = [&out](eng::GameObject& o) {
        eng::Transform& t = o.transform();
        eng::Vec3 p = t.localPosition(), s = t.localScale(), e = t.localEulerAngles();
        out += o.name + (o.activeSelf() ? "+" : "-");
        for (float v : {p.x, p.y, s.x, s.y, e.z}) out += std::to_string(int(v * 1000)) + ",";
        if (auto* sr = o.getComponent<eng::SpriteRenderer>()) out += std::to_string(reinterpret_cast<uintptr_t>(sr->sprite.get()));
        if (auto* a = o.getComponent<eng::Animator>()) out += a->currentState();
        if (auto* ps = o.getComponent<eng::ParticleSystem>()) out += "*" + std::to_string(ps->particleCount());
        out += ";";
    };
    add(g);
    for (auto* t : g.getComponentsInChildren<eng::Transform>(true)) add(t->gameObject());
    return out;
}

struct Case {
    const char* scene;
    const char* path;
};

class TapAnswers : public room::RoomTest, public ::testing::WithParamInterface<Case> {
protected:
    TapAnswers() : RoomTest(GetParam().scene, 90) {}
};

TEST_P(TapAnswers, ATapChangesItsPictureWithinASecondAndLeavesTheClaimsFree) {
    eng::GameObject* g = obj(GetParam().path);
    ASSERT_NE(g, nullptr) << GetParam().path;
    auto* reaction = g->getComponent<TapReaction>();
    ASSERT_NE(reaction, nullptr);
    auto* col = g->getComponent<eng::Collider2D>();
    ASSERT_NE(col, nullptr);
    eng::Bounds2D b = col->bounds();
    eng::Vec3 at{(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, 0};
    if (std::string(GetParam().scene) != "Start") lookAt(at.x);
    frames(2);
    // The show starts at once, or (an item, picked up by the press) once its drop has put it back.
    // What it moves may be another object (the doors shake the counter they belong to).
    eng::GameObject& shown = reaction->target ? reaction->target->gameObject() : *g;
    std::string last = picture(shown);
    tap(at);
    int frame = 0;
    while (reaction->answered() == 0 && frame++ < 60) {
        last = picture(shown);
        frames(1);
    }
    ASSERT_EQ(reaction->answered(), 1) << GetParam().path << " did not answer within a second";
    bool changed = false;
    for (int i = 0; i < 20 && !changed; ++i) {
        changed = picture(shown) != last;
        frames(1);
    }
    EXPECT_TRUE(changed) << GetParam().path << " showed nothing";
    seconds(10);  // long enough for whatever comes back to have come back
    expectUnlocked();
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, TapAnswers,
                         ::testing::Values(Case{"Start", "Backdrop/Sun"}, Case{"Start", "Backdrop/House"},
                                           Case{"Home", "Room/Bed/P1/Teddy"}, Case{"Home", "Room/ShelfA/P1/Clock"},
                                           Case{"Home", "Room/ToyBox"}, Case{"Home", "Room/MusicBox"},
                                           Case{"Home", "BalloonOnString/StarBalloon"}, Case{"Home", "BedroomWindow"},
                                           Case{"Home", "SunPicture"}, Case{"Station", "Room/WallStar"},
                                           Case{"Station", "Room/Cell/GreenLamp"}, Case{"Kitchen", "Room/DiscoLight"},
                                           Case{"Kitchen", "Room/Counter/Doors"},
                                           Case{"Station", "Room/WallFlames/WallFlame0"}, Case{"Station", "Room/Cell/RedLamp"},
                                           Case{"Kitchen", "Room/Xylophone/Bar0"}, Case{"Kitchen", "Room/Xylophone/Bar5"},
                                           Case{"Garden", "Room/Drum"}, Case{"Garden", "Room/Lounger/Spot/Teddy"},
                                           Case{"Garden", "Sun"}),
                         [](const auto& info) {
                             std::string n = std::string(info.param.scene) + "_" + info.param.path;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

class StationFlames : public room::RoomTest {
protected:
    StationFlames() : RoomTest("Station", 90) {}
};

// A thing from the station carried into a wall flame puts it out, and it comes back a while later.
TEST_F(StationFlames, ACarriedThingPutsAFlameOutAndItComesBack) {
    eng::GameObject* flame = obj("Room/WallFlames/WallFlame0/Flame");
    ASSERT_NE(flame, nullptr);
    Interactable* cup = item("Room/Table/TableTop/T2/Cup");
    ASSERT_NE(cup, nullptr);
    lookAt(9.f);
    frames(2);
    pick(&cup->gameObject(), at("Room/WallFlames/WallFlame0"));
    frames(3);
    EXPECT_FALSE(flame->activeSelf()) << "the flame is still burning";
    up();
    seconds(1);
    expectUnlocked();
    seconds(8);
    EXPECT_TRUE(flame->activeSelf()) << "the flame did not come back";
}

class CarryFeel : public room::RoomTest {
protected:
    CarryFeel() : RoomTest("Home", 90) {}
};

TEST_F(CarryFeel, ACarriedItemLiftsWithAShadowAndBothGoOnTheDrop) {
    Interactable* apple = item("Room/Apple");
    ASSERT_NE(apple, nullptr);
    lookAt(at("Room/Apple").x);
    frames(2);
    pick(&apple->gameObject(), at("Room/Apple") + eng::Vec3{0.6f, 0.3f, 0});
    ItemMover* mover = ItemMover::instance.get();
    EXPECT_GT(apple->transform().localScale().x, apple->originalScale.x * 1.01f);
    ASSERT_NE(mover->shadowObject(), nullptr);
    EXPECT_TRUE(mover->shadowObject()->activeInHierarchy());
    up();
    seconds(0.8f);
    EXPECT_FALSE(mover->shadowObject()->activeInHierarchy());
    EXPECT_NEAR(apple->transform().localScale().x, apple->originalScale.x, 1e-4);
    expectUnlocked();
}

// An apple on the bed (a place for the pillow and the teddy): refused, it lands where the rules
// send it, the same as without the show, and wobbles on the way.
TEST_F(CarryFeel, ARefusedPlacingWobblesAndTheItemEndsWhereTheRulesSendIt) {
    Interactable* apple = item("Room/Apple");
    eng::Vec3 bed = at("Room/Bed") + eng::Vec3{-0.6f, 0.1f, 0};
    lookAt(bed.x);
    frames(2);
    pick(&apple->gameObject(), bed);
    up();
    bool turned = false;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        float z = apple->transform().localEulerAngles().z;
        turned = turned || (z > 1 && z < 359);
    }
    EXPECT_TRUE(turned) << "no wobble";
    seconds(1);
    EXPECT_NEAR(apple->transform().localEulerAngles().z, 0, 1e-2);
    EXPECT_EQ(apple->transform().parent(), &obj("Room/Floor")->transform().parent()->gameObject().transform());
    EXPECT_FALSE(apple->ChildOfPAO);
    expectUnlocked();
}

class StationTheatre : public room::RoomTest {
protected:
    StationTheatre() : RoomTest("Station", 90) {}
};

// The closed curtain is drawn in front of the puppets: a press on it opens it and only that; the
// teddy behind it answers a tap once it can be seen.
TEST_F(StationTheatre, APressOnTheClosedCurtainOpensItAndThePuppetBehindDoesNotAnswer) {
    auto* curtain = comp<CurtainHandler>("Room/Theatre");
    auto* teddy = comp<TapReaction>("Room/Theatre/PuppetShelf/P0/Teddy");
    ASSERT_NE(curtain, nullptr);
    ASSERT_NE(teddy, nullptr);
    ASSERT_EQ(curtain->CurrentState(), curtainState::close);
    eng::Vec3 puppet = at("Room/Theatre/PuppetShelf/P0/Teddy");
    lookAt(puppet.x);
    frames(2);
    tap(puppet);
    seconds(1);
    EXPECT_EQ(curtain->CurrentState(), curtainState::open);
    EXPECT_EQ(teddy->answered(), 0) << "the hidden teddy answered the curtain's press";
    expectUnlocked();
    tap(puppet);
    seconds(1);
    EXPECT_EQ(teddy->answered(), 1);
    EXPECT_EQ(curtain->CurrentState(), curtainState::open);
    expectUnlocked();
}

// A tap right after another thing's tap (its drop still settling) is a tap all the same.
TEST_F(StationTheatre, ATapRightAfterAnItemsTapAnswers) {
    auto* teddy = comp<TapReaction>("Room/Theatre/PuppetShelf/P0/Teddy");
    auto* lamp = comp<TapReaction>("Room/Cell/GreenLamp");
    ASSERT_NE(teddy, nullptr);
    ASSERT_NE(lamp, nullptr);
    eng::Vec3 puppet = at("Room/Theatre/PuppetShelf/P0/Teddy");
    lookAt((puppet.x + at("Room/Cell/GreenLamp").x) / 2);
    frames(2);
    tap(at("Room/Theatre"));  // the curtain opens
    seconds(1);
    tap(puppet);  // picked up and let go: its drop settles for a moment
    ASSERT_TRUE(ItemMover::selectedItem) << "the drop no longer settles: this case shows nothing";
    tap(at("Room/Cell/GreenLamp"));
    seconds(1);
    EXPECT_EQ(teddy->answered(), 1);
    EXPECT_EQ(lamp->answered(), 1) << "the lamp missed a tap that came while the teddy settled";
    expectUnlocked();
}

}  // namespace
