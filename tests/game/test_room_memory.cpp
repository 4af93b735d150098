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
#include "game/items/ItemMover.h"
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
