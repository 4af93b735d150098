// Rooms that remember: each room played at random, left by its door, by the settings' home
// button or by a restart on the same data folder, comes back as it was left, with the play
// world's invariants; a damaged file, a file of a newer format and a scene that lost an item since
// the room was kept; a room started again by a grown-up; remembering switched off.
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "engine/scene/SceneStateStore.h"
#include "game/core/GameManager.h"
#include "engine/anim/Animator.h"
#include "game/characters/CharacterManager.h"
#include "game/input/CameraController.h"
#include "game/items/ItemMover.h"
#include "game/props/LockerObject.h"
#include "game/props/SwitcherObject.h"
#include "game/props/activities/ActivityCommon.h"
#include "game/shell/ParentalGate.h"
#include "tests/game/RoomMemoryTest.h"
#include "tools/soak/Soak.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

enum class Leave { Door, HomeButton, Restart };

struct Case {
    const char* room;
    Leave way;
    uint64_t seed;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const char* way = info.param.way == Leave::Door ? "Door" : info.param.way == Leave::HomeButton ? "HomeButton" : "Restart";
    return std::string(info.param.room) + "By" + way;
}

struct RoundTrip : rooms::RoomMemoryTest, ::testing::WithParamInterface<Case> {
    // A child's play: random touches over the room, with its doors and buttons leading out and
    // back in now and then (through the memory too).
    void play(const std::string& room, uint64_t seed, long touches) {
        // No advertisement comes between (the home button asks for one): it would hold the screen.
        soak::Soak s(
            seed,
            [this] {
                GameManager::showAds = false;
                frames(1);
            },
            gw::kDt);
        s.stayIn(room);
        soak::Figures f = s.run(touches, 10, 2.0f);
        for (const std::string& line : f.failures) ADD_FAILURE() << "while playing: " << line;
        // The touches may have left a popup open (the settings, the exit question): the room is
        // entered again, through its memory.
        if (scene() != room || GameManager::ForUI || eng::Time::timeScale() == 0) {
            eng::Time::setTimeScale(1);
            open(room);
        }
        seconds(1.5f);
        if (GameManager::ForUI) restart(room);  // a rewarded video asked for holds the screen from the game's own objects
        seconds(1.5f);
    }
    void checkInvariants(const std::string& when) {
        soak::Soak s(1, [this] { frames(1); }, gw::kDt);
        for (const std::string& line : s.checkNow().failures) ADD_FAILURE() << when << ": " << line;
    }
};

TEST_P(RoundTrip, TheRoomComesBackAsItWasLeft) {
    const Case& c = GetParam();
    open(c.room);
    play(c.room, c.seed, 120);
    ASSERT_EQ(scene(), c.room);
    auto left = snapshot();
    switch (c.way) {
        case Leave::Door: leaveByDoor(&left); break;
        case Leave::HomeButton: leaveByHomeButton(); break;
        case Leave::Restart: restart(c.room); break;
    }
    if (c.way != Leave::Restart) comeBack(c.room);
    if (std::getenv("PP_ROOM_DEBUG")) {
        Json st;
        eng::SceneStateStore::shared().read(c.room, st);
        std::cout << st.dump(1) << "\n";
    }
    seconds(1.0f);
    auto back = snapshot();
    EXPECT_EQ(left, back) << "not as it was left:\n" << differences(left, back);
    checkInvariants("after coming back");
    EXPECT_EQ(logLinesWith("no longer fit"), 0);
}

INSTANTIATE_TEST_SUITE_P(Rooms, RoundTrip,
                         ::testing::Values(Case{"Home", Leave::Door, 11}, Case{"Home", Leave::HomeButton, 12},
                                           Case{"Home", Leave::Restart, 13}, Case{"Station", Leave::Door, 21},
                                           Case{"Station", Leave::HomeButton, 22}, Case{"Station", Leave::Restart, 23},
                                           Case{"Kitchen", Leave::Door, 31}, Case{"Kitchen", Leave::HomeButton, 32},
                                           Case{"Kitchen", Leave::Restart, 33}, Case{"Garden", Leave::Door, 41},
                                           Case{"Garden", Leave::HomeButton, 42}, Case{"Garden", Leave::Restart, 43}),
                         caseName);

}  // namespace

namespace {

struct RoomFiles : rooms::RoomMemoryTest {
    fs::path fileOf(const std::string& room) { return eng::SceneStateStore::shared().fileOf(room); }
    void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The ball carried across the room onto the floor: a change the next visit must show.
    eng::Vec3 moveTheBall() {
        eng::GameObject* ball = obj("Room/Ball");
        eng::Camera* cam = eng::Camera::main();
        eng::Vec3 from = ball->transform().position(), to{-10.5f, -2.0f, 0};
        eng::Vec3 p = cam->transform().position();
        cam->transform().setPosition({-11.5f, p.y, p.z});
        frames(1);
        auto screen = [cam](eng::Vec3 w) { return cam->worldToScreenPoint(w).xy(); };
        eng::Input::touchDown(0, screen(from));
        frames(1);
        for (int i = 1; i <= 6; ++i) {
            eng::Input::touchMove(0, screen(from + (to - from) * (float(i) / 6.f)));
            frames(1);
        }
        eng::Input::touchUp(0);
        seconds(1.0f);
        return obj("Room/Ball")->transform().position();
    }
    // The room as authored: a fresh visit with nothing kept.
    std::map<std::string, std::string> authored(const std::string& room) {
        RoomMemory::setActive(false);
        open(room);
        auto s = snapshot();
        RoomMemory::setActive(true);
        return s;
    }
};

TEST_F(RoomFiles, ADamagedFileIsMovedAsideWithOneWarningAndTheRoomStartsAsAuthored) {
    auto fresh = authored("Home");
    for (const char* text : {"{ not json", "[1, 2]", "{\"format\": 1, \"scene\": \"Kitchen\", \"state\": {}}",
                             "{\"format\": 1, \"scene\": \"Home\", \"state\": 3}"}) {
        SCOPED_TRACE(text);
        eng::SceneStateStore::resetShared();
        write(fileOf("Home"), text);
        eng::Log::clear();
        open("Home");
        EXPECT_EQ(logLinesWith("is unreadable"), 1);
        EXPECT_EQ(logLinesWith(fileOf("Home").string()), 1) << "the warning names the file";
        EXPECT_FALSE(fs::exists(fileOf("Home")));
        EXPECT_EQ(read(fs::path(fileOf("Home").string() + ".corrupt")), text);
        EXPECT_EQ(snapshot(), fresh);
    }
    // The next keep writes a fresh file, and the room is remembered again.
    eng::Vec3 ball = moveTheBall();
    ASSERT_TRUE(RoomMemory::keepNow());
    EXPECT_TRUE(fs::exists(fileOf("Home")));
    restart("Home");
    EXPECT_NEAR(obj("Room/Ball")->transform().position().x, ball.x, 1e-3);
}

TEST_F(RoomFiles, AFileOfANewerFormatIsLeftAloneAndNeverOverwritten) {
    auto fresh = authored("Home");
    eng::SceneStateStore::resetShared();
    const std::string text = "{\"format\": 99, \"scene\": \"Home\", \"state\": {\"items\": {}, \"whatever\": [1]}}";
    write(fileOf("Home"), text);
    eng::Log::clear();
    open("Home");
    EXPECT_EQ(logLinesWith("newer version of the game"), 1);
    EXPECT_EQ(snapshot(), fresh);
    moveTheBall();
    EXPECT_FALSE(RoomMemory::keepNow());
    leaveByDoor();
    restart("Station");
    EXPECT_EQ(read(fileOf("Home")), text);
    // Starting every room again leaves it too.
    RoomMemory::StartEveryRoomAgain();
    EXPECT_EQ(read(fileOf("Home")), text);
}

TEST_F(RoomFiles, ASceneThatLostAnItemSinceTheKeepRestoresTheRestWithOneLogLine) {
    open("Home");
    eng::Vec3 ball = moveTheBall();
    ASSERT_TRUE(RoomMemory::keepNow());
    engine().step(gw::kDt);
    // The file as a version of "Home" with a "Room/Ghost" and a "Room/Puzzle" would have written it.
    Json doc = Json::parse(read(fileOf("Home")));
    Json& st = doc["state"];
    st["items"]["Room/Ghost"] = st["items"]["Room/Ball"];
    st["items"]["Room/Puzzle"] = st["items"]["Room/Ball"];
    st["kept"]["Room/Ghost"] = {{"Interactable", {{"ChildOfPAO", false}}}};
    st["items"]["Room/Duck"]["parent"] = "Room/GoneShelf/P0";  // its shelf is gone: it stays where it stood
    write(fileOf("Home"), doc.dump());
    eng::Log::clear();
    restart("Home");
    EXPECT_EQ(logLinesWith("changed since it was kept"), 1) << lastLogLines(10);
    EXPECT_EQ(logLinesWith("Room/Ghost"), 1);
    EXPECT_NEAR(obj("Room/Ball")->transform().position().x, ball.x, 1e-3) << "the rest is given back";
    EXPECT_EQ(obj("Room/Duck")->transform().parent(), &obj("Room")->transform());
    soak::Soak s(1, [this] { frames(1); }, gw::kDt);
    for (const std::string& line : s.checkNow().failures) ADD_FAILURE() << line;
}

TEST_F(RoomFiles, WithRememberRoomsOffEveryVisitStartsAsAuthoredAndNothingIsKept) {
    auto fresh = authored("Home");
    eng::Settings::shared().setInt(RoomMemory::kSettingKey, 0);
    open("Home");
    moveTheBall();
    EXPECT_FALSE(RoomMemory::keepNow());
    leaveByDoor();
    comeBack("Home");
    EXPECT_EQ(snapshot(), fresh);
    EXPECT_FALSE(fs::exists(fileOf("Home")));
    // Switched on again, the room is remembered from then on.
    eng::Settings::shared().setInt(RoomMemory::kSettingKey, 1);
    open("Home");
    eng::Vec3 ball = moveTheBall();
    leaveByDoor();
    comeBack("Home");
    EXPECT_NEAR(obj("Room/Ball")->transform().position().x, ball.x, 1e-3);
}

TEST_F(RoomFiles, AGrownUpStartsOneRoomOrEveryRoomAgain) {
    auto freshHome = authored("Home");
    auto freshStation = authored("Station");
    open("Station");
    seconds(0.5f);
    auto* fire = obj("Room/FireHelmet");
    ASSERT_NE(fire, nullptr);
    eng::Vec3 firePlace = fire->transform().position();
    fire->transform().setPosition(firePlace + eng::Vec3{1, 0, 0});  // as a drop would leave it
    fire->transform().setParent(&obj("Room")->transform(), true);
    ASSERT_TRUE(RoomMemory::keepNow());
    open("Home");
    moveTheBall();
    RoomMemory::StartThisRoomAgain();
    waitFor("Home");
    EXPECT_EQ(snapshot(), freshHome);
    EXPECT_FALSE(fs::exists(fileOf("Home")));
    EXPECT_TRUE(fs::exists(fileOf("Station"))) << "the other rooms are left as they are";
    moveTheBall();
    RoomMemory::StartEveryRoomAgain();
    waitFor("Home");
    EXPECT_EQ(snapshot(), freshHome);
    EXPECT_FALSE(fs::exists(fileOf("Station")));
    open("Station");
    EXPECT_EQ(snapshot(), freshStation);
}

}  // namespace

namespace {

struct RoomAgainUi : rooms::RoomMemoryTest {
    void holdAt(const std::string& path, float secondsHeld) {
        eng::GameObject* g = obj(path);
        ASSERT_NE(g, nullptr) << path;
        eng::Rect r;
        ASSERT_TRUE(eng::Ui::screenRectOf(*g, r)) << path;
        eng::Input::touchDown(0, {r.x + r.w / 2, r.y + r.h / 2});
        seconds(secondsHeld);
        eng::Input::touchUp(0);
        frames(1);
    }
    void passGate() {
        ParentalGate* gate = ParentalGate::instance.get();
        ASSERT_NE(gate, nullptr);
        ASSERT_TRUE(gate->isOpen());
        holdAt("ParentalGate/Gate/Panel/HoldButton", 3.1f);
        ASSERT_TRUE(gate->questionShown());
        for (char digit : std::to_string(gate->correctAnswer())) {
            auto& keys = gate->offered();
            auto at = std::find(keys.begin(), keys.end(), digit - '0');
            ASSERT_NE(at, keys.end());
            click("ParentalGate/Gate/Panel/Question/Answers/Key" + std::to_string(int(at - keys.begin())));
        }
    }
};

TEST_F(RoomAgainUi, TheSettingsFreshStartsWaitBehindTheGrownUpsGate) {
    RoomMemory::setActive(false);
    open("Home");
    auto fresh = snapshot();
    RoomMemory::setActive(true);
    open("Home");
    eng::GameObject* ball = obj("Room/Ball");
    ball->transform().setPosition(ball->transform().position() + eng::Vec3{2.5f, 0, 0});
    ASSERT_TRUE(RoomMemory::keepNow());

    // A child's tap on the button only opens the gate; closing it changes nothing.
    click("SettingsUI/SafeArea/SettingsButton");
    frames(2);
    click("SettingsUI/Popup/Panel/RoomAgainButton");
    ASSERT_TRUE(ParentalGate::instance->isOpen());
    click("ParentalGate/Gate/Panel/CloseButton");
    EXPECT_FALSE(ParentalGate::instance->isOpen());
    EXPECT_TRUE(fs::exists(eng::SceneStateStore::shared().fileOf("Home")));

    // A grown-up passes it: the popup closes and the room starts as authored, the game running.
    click("SettingsUI/Popup/Panel/RoomAgainButton");
    passGate();
    waitFor("Home");
    seconds(0.5f);
    EXPECT_EQ(snapshot(), fresh);
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    EXPECT_FALSE(GameManager::ForUI);

    // Every room: the station kept, then both started again from Home's popup.
    obj("Room/Ball")->transform().setPosition({-10, -2.2f, 0});
    ASSERT_TRUE(RoomMemory::keepNow());
    open("Station");
    ASSERT_TRUE(RoomMemory::keepNow());
    open("Home");
    EXPECT_NE(snapshot(), fresh);
    click("SettingsUI/SafeArea/SettingsButton");
    frames(2);
    click("SettingsUI/Popup/Panel/AllRoomsAgainButton");
    passGate();
    waitFor("Home");
    EXPECT_EQ(snapshot(), fresh);
    EXPECT_FALSE(fs::exists(eng::SceneStateStore::shared().fileOf("Home")));
    EXPECT_FALSE(fs::exists(eng::SceneStateStore::shared().fileOf("Station")));
}

}  // namespace

namespace {

// "Home" changed in every way a child changes it, then left by its door and entered again.
struct HomeKept : RoomFiles {};

TEST_F(HomeKept, EveryKindOfChangeComesBackAfterTheDoor) {
    open("Home");
    seconds(0.5f);
    eng::Vec3 ball = moveTheBall();  // an item carried onto the floor

    auto* chest = obj("HomeProps/ToyChest")->getComponent<LockerObject>();  // a locker opened
    chest->CurrentState(lockerState::open);
    auto* lamp = obj("HomeProps/CeilingLamp")->getComponent<SwitcherObject>();  // a lamp switched on
    lamp->CustomCallFromOthers();
    ASSERT_TRUE(lamp->isOn());

    // A character out of the bar, dressed, seated on a chair.
    auto* mia = obj("Main Camera/CharacterBar/P1/Mia")->getComponent<CharacterManager>();
    ASSERT_NE(mia, nullptr);
    int dress = mia->currentDressNumber == 2 ? 1 : 2;
    mia->currentDressNumber = dress;
    mia->ChangeMyDressTo(dress);
    eng::Transform* seat = &obj("CharacterSeats/ChairLeft/Point0")->transform();
    mia->transform().setParent(nullptr, true);
    mia->transform().setPosition(seat->position());
    ItemMover::previousPosition = seat->position();
    mia->holdDragLock();
    mia->InteractedWith();
    seconds(1.5f);
    ASSERT_EQ(mia->transform().parent(), seat);
    std::string sitting = mia->getComponent<eng::Animator>()->currentState();

    // The camera panned to the right.
    auto* cc = CameraController::instance.get();
    eng::Camera* cam = eng::Camera::main();
    eng::Vec3 c = cam->transform().position();
    float panX = std::min(cc->maximum_CameraX, c.x + 3.f);
    cam->transform().setPosition({panX, c.y, c.z});
    frames(2);
    auto left = snapshot();

    leaveByDoor(&left);  // the camera goes to the door: the room is left with that view
    panX = std::stof(left["(camera x)"]);
    comeBack("Home");
    seconds(0.5f);

    EXPECT_NEAR(obj("Room/Ball")->transform().position().x, ball.x, 1e-3);
    chest = obj("HomeProps/ToyChest")->getComponent<LockerObject>();
    EXPECT_EQ(chest->CurrentState(), lockerState::open);
    for (auto* it : obj("HomeProps/ToyChest")->getComponentsInChildren<Interactable>(false))
        EXPECT_TRUE(it->isAllowToDrag) << it->gameObject().name << " is locked in an open chest";
    EXPECT_TRUE(obj("HomeProps/CeilingLamp")->getComponent<SwitcherObject>()->isOn());
    eng::GameObject* miaBack = obj("CharacterSeats/ChairLeft/Point0/Mia");
    ASSERT_NE(miaBack, nullptr);
    auto* m = miaBack->getComponent<CharacterManager>();
    EXPECT_FALSE(m->isInCharacterBar);
    EXPECT_TRUE(m->ChildOfPAO);
    EXPECT_EQ(m->currentDressNumber, dress);
    EXPECT_TRUE(m->arrayOfDress[size_t(dress)]->activeSelf());
    EXPECT_EQ(miaBack->getComponent<eng::Animator>()->currentState(), sitting);
    EXPECT_NEAR(eng::Camera::main()->transform().position().x, panX, 0.01);
    auto back = snapshot();
    EXPECT_EQ(left, back) << differences(left, back);
    soak::Soak s(1, [this] { frames(1); }, gw::kDt);
    for (const std::string& line : s.checkNow().failures) ADD_FAILURE() << line;

    // Shut again, the chest locks what it holds, by the closing rules.
    chest->CurrentState(lockerState::close);
    seconds(1.2f);
    ASSERT_TRUE(RoomMemory::keepNow());
    restart("Home");
    EXPECT_EQ(obj("HomeProps/ToyChest")->getComponent<LockerObject>()->CurrentState(), lockerState::close);
    for (auto* it : obj("HomeProps/ToyChest")->getComponentsInChildren<Interactable>(true))
        EXPECT_FALSE(it->isAllowToDrag) << it->gameObject().name << " is free in a shut chest";
}

}  // namespace

namespace {

TEST_F(RoomFiles, AnItemUndraggableOnlyForAnAnimationComesBackDraggable) {
    open("Garden");
    eng::GameObject* shovel = nullptr;
    for (auto& r : eng::SceneManager::activeScene()->roots())
        r->visit([&](eng::GameObject& g) {
            if (!shovel && g.name == "Shovel" && g.getComponent<Interactable>()) shovel = &g;
        });
    ASSERT_NE(shovel, nullptr);
    std::string path = eng::StateDump::pathOf(*shovel);
    {
        activity::DragHold digging(shovel->getComponent<Interactable>());  // the shovel digs as the game is closed
        ASSERT_FALSE(shovel->getComponent<Interactable>()->isAllowToDrag);
        ASSERT_TRUE(RoomMemory::keepNow());
    }
    restart("Garden");
    EXPECT_TRUE(obj(path)->getComponent<Interactable>()->isAllowToDrag);
}

}  // namespace
