// The first room, loaded from its scene file, played with injected touches.
#include "engine/audio/AudioSystem.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/StateDump.h"
#include "engine/services/Settings.h"
#include "game/input/CameraPropertiesCheck.h"
#include "game/shell/BgSoundController.h"
#include "tests/game/RoomTest.h"

namespace {

struct Home : room::RoomTest {
    Home() : RoomTest("Home", 2) {}

    // Items that land on the floor settle on its origin.
    static float floorY() { return obj("Room/Floor")->transform().position().y; }
    // Carries an item from its centre to a world point (visible on the screen) and lets go.
    void carry(Interactable* it, eng::Vec3 to, float settle = 0.7f) {
        ASSERT_NE(it, nullptr);
        RoomTest::carry(&it->gameObject(), to, settle);
    }
    // Pans by dragging across an empty stretch of wall (screen pixels).
    void pan(float fromX, float toX) { RoomTest::pan(fromX, toX, 600); }
    void panToRightEnd() {
        for (int i = 0; i < 4; ++i) pan(1100, 100);
    }
};

TEST_F(Home, OpensWithEverythingInPlace) {
    EXPECT_EQ(eng::SceneManager::activeScene()->name(), "Home");
    EXPECT_TRUE(MainScript::instance);
    EXPECT_TRUE(ItemMover::instance);
    EXPECT_TRUE(CameraController::instance);
    EXPECT_TRUE(SoundManager::instance);
    int items = 0;
    eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& r) {
        items += int(r.getComponentsInChildren<Interactable>(true).size());
    });
    EXPECT_GE(items, 12);

    // Fitted to the room's 5.76 and the strip above it for the screen's top controls, the view's
    // bottom edge at the room's.
    EXPECT_NEAR(cam()->orthographicSize, 3.79f, 0.006f);
    EXPECT_NEAR(cam()->visibleRect().y, -2.88f, 0.02f);
    EXPECT_NEAR(cam()->visibleRect().x, -15, 0.02);  // the room's left edge at the screen's left edge
    EXPECT_FLOAT_EQ(MainScript::maxHeightFromCenter, 3);

    BgSoundController* music = BgSoundController::Instance();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->getComponent<eng::AudioSource>()->isPlaying());

    // The plant, the balloon and the ball touch: back to front by height from 10.
    EXPECT_EQ(gw::World::orders(*obj("Room/Balloon")), (std::vector<int>{10}));
    EXPECT_EQ(gw::World::orders(*obj("Room/Plant")), (std::vector<int>{11}));
    EXPECT_EQ(gw::World::orders(*obj("Room/Ball")), (std::vector<int>{12}));
}

TEST_F(Home, FullShelfAndFullBedBelowLetTheBallFallToTheFloor) {
    Interactable* ball = item("Ball");
    carry(ball, {-8.2f, 1.5f, 0});  // over shelf A (full), the bed (full) below it, then the floor
    EXPECT_NEAR(ball->transform().position().y, floorY(), 1e-3);
    EXPECT_NEAR(ball->transform().position().x, -8.2f, 1e-3);
    EXPECT_EQ(ball->transform().parent(), &obj("Room")->transform());
    EXPECT_FALSE(ball->ChildOfPAO);
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Home, BookTakenOffTheShelfLeavesASpotThatTheDuckTakes) {
    Interactable* book = item("Book");
    Interactable* duck = item("Duck");
    carry(book, {-12.3f, floorY(), 0});  // clear of the duck standing at -11.5
    EXPECT_EQ(book->transform().parent(), &obj("Room")->transform());
    carry(duck, {-9.0f, 1.6f, 0});
    EXPECT_EQ(duck->transform().parent(), &obj("Room/ShelfA/P0")->transform());
    EXPECT_NEAR(duck->transform().position().x, -9.2f, 1e-3);
    EXPECT_EQ(gw::World::orders(duck->gameObject()), (std::vector<int>{3}));  // one above the shelf
    EXPECT_FALSE(ItemMover::stop);

    // The book goes home, but the duck holds its spot and shelf A has no other: it falls past the
    // full bed to the floor.
    book->ResetMe();
    seconds(0.7f);
    EXPECT_EQ(book->transform().parent(), &obj("Room")->transform());
    EXPECT_NEAR(book->transform().position().y, floorY(), 1e-3);
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Home, BalloonIgnoresTheBedAndFallsToTheFloor) {
    Interactable* balloon = item("Balloon");
    carry(balloon, {-7.5f, -0.9f, 0});  // over the bed's area
    EXPECT_EQ(balloon->transform().parent(), &obj("Room")->transform());  // never put into the bed: on the floor
    EXPECT_NEAR(balloon->transform().position().y, floorY(), 1e-3);
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Home, TrayCarriesItsCupAndPlateOntoTheMatWithItsOwnAreaOffMeanwhile) {
    pan(1100, 100);
    Interactable* tray = item("Tray");
    Interactable* cup = item("Cup");
    auto* trayTop = obj("Room/Table/TableTop/Tray/TrayTop")->getComponent<PlacingObjectData>();
    ASSERT_TRUE(tray && cup && trayTop);
    // Press on the tray's own rim, away from the cup and the plate.
    eng::Vec3 rim = tray->transform().position() + eng::Vec3{-1.05f, -0.1f, 0};
    eng::Input::touchDown(0, screenOf(rim));
    frames(1);
    ASSERT_EQ(ItemMover::selectedItem.get(), &tray->gameObject());
    EXPECT_FALSE(trayTop->areaCollider()->enabled());
    EXPECT_EQ(cup->getComponent<eng::SpriteRenderer>()->sortingLayerName, "Drag_Layer");
    // The tray hangs 1.05 right of the finger: the finger goes to where its centre is over P1.
    eng::Input::touchMove(0, screenOf({1.0f, -1.5f, 0}));
    frames(1);
    eng::Input::touchMove(0, screenOf({2.0f, -2.1f, 0}));
    frames(1);
    eng::Input::touchUp(0);
    frames(1);
    seconds(0.7f);
    EXPECT_EQ(tray->transform().parent(), &obj("Room/Mat/P1")->transform());
    EXPECT_TRUE(trayTop->areaCollider()->enabled());
    EXPECT_TRUE(cup->transform().isChildOf(&tray->transform()));
    EXPECT_EQ(cup->getComponent<eng::SpriteRenderer>()->sortingLayerName, "Default");
    // The mat orders what it takes once the move ends: tray at 4, the cup one above it.
    EXPECT_EQ(gw::World::orders(tray->gameObject())[0], 4);
    EXPECT_EQ(gw::World::orders(cup->gameObject())[0], 5);
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Home, ToyBoxSendsTheBananaHomeAndTheBalconyToo) {
    panToRightEnd();
    ASSERT_NEAR(cam()->transform().position().x, CameraController::instance->maximum_CameraX, 1e-3);
    Interactable* banana = item("Banana");
    eng::Vec3 home = banana->transform().position();
    carry(banana, {6.5f, -1.3f, 0}, 0.1f);  // into the toy box
    EXPECT_EQ(banana->transform().parent(), &obj("Room/ToyBox/Opening")->transform());
    seconds(0.4f);
    EXPECT_EQ(banana->transform().parent(), &obj("Room")->transform());
    EXPECT_NEAR(banana->transform().position().x, home.x, 1e-3);
    EXPECT_FALSE(ItemMover::stop);

    carry(banana, {13, 0.5f, 0});  // out over the balcony: no floor below
    EXPECT_NEAR(banana->transform().position().x, home.x, 1e-3);
    EXPECT_NEAR(banana->transform().position().y, home.y, 1e-3);
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Home, MusicBoxPlaysItsChimeWhileSomethingStandsOnIt) {
    panToRightEnd();
    Interactable* banana = item("Banana");
    auto* box = obj("Room/MusicBox")->getComponent<PlacingObjectData>();
    carry(banana, {9.7f, -2.0f, 0});
    EXPECT_EQ(banana->transform().parent(), &obj("Room/MusicBox/Spot")->transform());
    ASSERT_TRUE(box->myAudioSource);
    EXPECT_TRUE(box->myAudioSource->isPlaying());
    EXPECT_TRUE(box->myAudioSource->loop);
    EXPECT_EQ(box->myAudioSource->clip->name(), "chime");
}

TEST_F(Home, PanStopsAtBothEndsAndAHeldItemHoldsTheCamera) {
    pan(100, 1100);
    EXPECT_NEAR(cam()->transform().position().x, CameraController::instance->minimum_CameraX, 1e-3);
    float x = cam()->transform().position().x;
    carry(item("Duck"), {-12, -1.0f, 0});
    EXPECT_FLOAT_EQ(cam()->transform().position().x, x);
    panToRightEnd();
    EXPECT_NEAR(cam()->transform().position().x, CameraController::instance->maximum_CameraX, 1e-3);
}

TEST_F(Home, StateDumpCarriesTheClaimsAndTheHeldItem) {
    Interactable* duck = item("Duck");
    eng::Input::touchDown(0, screenOf(duck->transform().position()));
    frames(1);
    eng::Json statics = eng::StateDump::build()["statics"];
    EXPECT_EQ(statics["ItemMover.selectedItem"], "Duck");  // held at the root of the scene
    EXPECT_EQ(statics["ItemMover.stop"], true);
    EXPECT_EQ(statics["CameraController.stop"], true);
    EXPECT_EQ(statics["GameManager.ForUI"], false);
    ASSERT_EQ(statics["ItemMover.previousPosition"].size(), 3u);
    EXPECT_NEAR(statics["ItemMover.previousPosition"][0].get<double>(), -11.5, 1e-5);
    EXPECT_NEAR(statics["ItemMover.previousPosition"][1].get<double>(), floorY(), 1e-5);  // the duck stands on the floor
    for (const char* k : {"GameManager.counter", "GameManager.selectedlevelNo", "GameManager.showAds"})
        EXPECT_TRUE(statics.contains(k)) << k;
}

TEST(StartScreen, ThePlayButtonLeadsThroughTheLoadingScreenIntoTheFirstRoomAndTheMusicCarriesOn) {
    eng::Engine engine;
    eng::SceneFiles::install();
    std::string error;
    ASSERT_TRUE(eng::SceneFiles::loadBuildList(error)) << error;
    ASSERT_TRUE(eng::SceneManager::loadNow(eng::SceneManager::buildList().at(0), &error)) << error;
    EXPECT_EQ(eng::SceneManager::activeScene()->name(), "Start");
    engine.run(1.2f, gw::kDt);  // the play button drops into place
    BgSoundController* music = BgSoundController::Instance();
    ASSERT_NE(music, nullptr);

    eng::Input::touchDown(0, {640, 360});
    engine.step(gw::kDt);
    eng::Input::touchUp(0);
    engine.step(gw::kDt);
    engine.run(1.1f, gw::kDt);
    EXPECT_EQ(eng::SceneManager::activeScene()->name(), "Loading");
    engine.run(5.2f, gw::kDt);
    EXPECT_EQ(eng::SceneManager::activeScene()->name(), "Home");
    EXPECT_EQ(BgSoundController::Instance(), music);
    EXPECT_TRUE(music->getComponent<eng::AudioSource>()->isPlaying());
    int copies = 0;
    eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& g) { copies += g.name == "BgSound"; });
    EXPECT_EQ(copies, 1);
}

}  // namespace

namespace {
struct HomeClaims : Home {};
}  // namespace

TEST_F(HomeClaims, ANewSceneStartsWithTheClaimsIdleAndADestroyedHeldItemFreesItsLock) {
    Interactable* kite = item("Kite");
    ASSERT_NE(kite, nullptr);
    eng::Input::touchDown(0, screenOf(kite->transform().position()));
    frames(1);
    ASSERT_EQ(ItemMover::selectedItem.get(), &kite->gameObject());
    ASSERT_TRUE(ItemMover::stop);

    // A door or the back key loads a scene while the kite is held.
    eng::SceneManager::loadScene("Home");
    frames(2);
    EXPECT_EQ(ItemMover::selectedItem.get(), nullptr);
    EXPECT_FALSE(ItemMover::stop);
    EXPECT_FALSE(CameraController::stop);
    eng::Input::touchUp(0);
    frames(1);
    seconds(0.2f);
    carry(item("Apple"), {-4.0f, -2.1f, 0});  // the new room's items can be picked up

    // The held item is destroyed: the drag lock it held goes with it.
    Interactable* cake = item("Cake");
    eng::Input::touchDown(0, screenOf(cake->transform().position()));
    frames(1);
    ASSERT_EQ(ItemMover::selectedItem.get(), &cake->gameObject());
    eng::GameObject::destroy(&cake->gameObject());
    frames(1);
    EXPECT_FALSE(ItemMover::stop);
    eng::Input::touchUp(0);
    frames(1);
    seconds(0.2f);
    EXPECT_FALSE(CameraController::stop);
    carry(item("Kite"), {-5.0f, -2.1f, 0});
}
