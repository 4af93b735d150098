/*
 * Checks that settings keep their values and kinds from memory to disk and back, and that the
 * device services record, log and hand on what they are asked. The settings tests point the data
 * folder at a temporary one, change values in memory, and save directly, after a delay or on going
 * to the background. A second Settings over the same folder, or a reset of the shared one, plays
 * the part of a restart. Device state is static and outlives a test, so the tests that count its
 * calls end with a reset.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/StateDump.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int logLinesWith(const std::string& needle) {
    int n = 0;
    for (auto& l : Log::lines()) n += l.find(needle) != std::string::npos;
    return n;
}

// The process id and the test's name are both in the folder's name, so tests running side by side
// in separate processes do not touch each other's files.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pp_settings_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Settings::shared() takes its folder from here, so this has to come before a test uses
        // it; otherwise the test would work on the user's own settings.
        Settings::setDataDir(dir);
        Log::clear();
    }
    void TearDown() override {
        // An empty path removes the override, and the folder is again worked out from the
        // environment.
        Settings::setDataDir({});
        fs::remove_all(dir);
    }
    fs::path file() const { return dir / "settings.json"; }
    fs::path dir;
};

}  // namespace

TEST_F(SettingsTest, AbsentKeysReadTheirDefaultsAndKindsStayApart) {
    Settings s(dir);
    // Without a default argument an absent key reads as zero or as an empty string, and reading it
    // does not create it.
    EXPECT_EQ(s.getInt("Volume"), 0);
    EXPECT_EQ(s.getFloat("CameraSize"), 0.f);
    EXPECT_EQ(s.getString("Privacy"), "");
    EXPECT_EQ(s.getInt("Volume", 7), 7);
    EXPECT_FALSE(s.hasKey("Volume"));

    s.setFloat("CameraSize", 5.4f);
    EXPECT_EQ(s.getInt("CameraSize"), 0);  // a float key does not read as an int
    EXPECT_FLOAT_EQ(s.getFloat("CameraSize"), 5.4f);
    s.setInt("CameraSize", 3);  // a key holds one value of one kind
    EXPECT_EQ(s.getFloat("CameraSize", -1.f), -1.f);
    EXPECT_EQ(s.getInt("CameraSize"), 3);

    s.setString("Privacy", "accepted");
    s.setInt("Music", 1);
    s.deleteKey("Music");
    EXPECT_FALSE(s.hasKey("Music"));
    EXPECT_TRUE(s.hasKey("Privacy"));
    s.deleteAll();
    EXPECT_FALSE(s.hasKey("Privacy"));
    EXPECT_FALSE(s.hasKey("CameraSize"));
}

TEST_F(SettingsTest, SavedValuesSurviveARestartWithTheirKinds) {
    {
        Settings s(dir);
        s.setInt("IsFirstTime", 1);
        s.setInt("Volume", 0);
        // A whole number is the hard case for a float: written as a plain 1 it could come back as
        // an int, and getInt would then find it.
        s.setFloat("CameraSize", 1.0f);
        // Compared below with exact equality, so enough digits must be written to give back the
        // very same float.
        s.setFloat("Precise", 5.123456f);
        s.setString("Guitar", "unlocked \"yes\"");
        // The smallest int is spelled as a subtraction because 2147483648 does not fit an int
        // before the minus sign is applied.
        s.setInt("Big", -2147483647 - 1);
        ASSERT_TRUE(s.save());
        EXPECT_FALSE(s.hasUnsavedChanges());
    }
    Settings again(dir);
    EXPECT_EQ(again.getInt("IsFirstTime"), 1);
    EXPECT_TRUE(again.hasKey("Volume"));
    EXPECT_EQ(again.getInt("Volume", 9), 0);
    EXPECT_EQ(again.getFloat("CameraSize"), 1.0f);
    EXPECT_EQ(again.getInt("CameraSize", -1), -1);  // 1.0 stayed a float
    EXPECT_EQ(again.getFloat("Precise"), 5.123456f);
    EXPECT_EQ(again.getString("Guitar"), "unlocked \"yes\"");
    EXPECT_EQ(again.getInt("Big"), -2147483647 - 1);
}

TEST_F(SettingsTest, NothingReachesTheDiskUntilSaved) {
    Settings::shared().setInt("Music", 1);
    EXPECT_FALSE(fs::exists(file()));
    // Drops the shared object without saving it; the next call of shared() reads the folder anew.
    Settings::resetShared();  // a crash before saving
    EXPECT_FALSE(Settings::shared().hasKey("Music"));

    Settings::shared().setInt("Music", 1);
    ASSERT_TRUE(Settings::saveShared());  // what the app does when it quits
    Settings::resetShared();
    EXPECT_EQ(Settings::shared().getInt("Music"), 1);
    EXPECT_TRUE(Settings::saveShared());  // nothing new: nothing to do
}

TEST_F(SettingsTest, SaveReplacesTheFileByRenameAndLeavesNoTemporaryFile) {
    Settings s(dir);
    s.setInt("Volume", 1);
    ASSERT_TRUE(s.save());
    struct stat before {};
    ASSERT_EQ(::stat(file().c_str(), &before), 0);
    // The value has to differ from the saved one, so that the second save has something to write.
    s.setInt("Volume", 0);
    ASSERT_TRUE(s.save());
    struct stat after {};
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    // The old file still exists while the new one is being written, so the two cannot have the
    // same inode number. Writing into the old file would have kept its number.
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file took the old one's place; it was never rewritten in place
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
    EXPECT_EQ(Settings(dir).getInt("Volume", 5), 0);
}

TEST_F(SettingsTest, ASaveThatCannotWriteReportsItAndKeepsTheValues) {
    // The store's folder is itself a plain file, so neither the folder nor anything inside it can
    // be created.
    fs::path blocked = dir / "blocked";
    std::ofstream(blocked) << "a file where the folder should be";
    Settings s(blocked);
    s.setInt("Volume", 1);
    std::string err;
    EXPECT_FALSE(s.save(&err));
    EXPECT_NE(err.find(blocked.string()), std::string::npos) << err;
    EXPECT_EQ(logLinesWith("settings: not saved"), 1);
    // The failed save leaves the change marked as unsaved, so a later save can try again.
    EXPECT_TRUE(s.hasUnsavedChanges());
    EXPECT_EQ(s.getInt("Volume"), 1);
}

TEST_F(SettingsTest, CorruptFileIsMovedAsideReportedOnceAndTheGameStartsWithDefaults) {
    const char* corrupt[] = {
        "{\"ints\": {\"Volume\": 1",             // cut short by a crash of another program
        "",                                      // empty
        "[1, 2, 3]",                             // not an object
        "{\"ints\": 5}",                         // a section that is not an object
    };
    for (const char* text : corrupt) {
        // Removes the file set aside by the previous case, so the one compared below comes from
        // this text.
        fs::remove(dir / "settings.json.corrupt");
        Log::clear();
        std::ofstream(file(), std::ios::binary) << text;
        Settings s(dir);
        EXPECT_FALSE(s.hasKey("Volume")) << text;
        EXPECT_EQ(logLinesWith("settings.json.corrupt"), 1) << text;
        EXPECT_EQ(logLinesWith(file().string() + " is unreadable"), 1) << text;
        EXPECT_FALSE(fs::exists(file())) << text;
        EXPECT_EQ(readAll(dir / "settings.json.corrupt"), text);

        s.setInt("Volume", 1);  // the next save is not blocked by the bad file
        ASSERT_TRUE(s.save()) << text;
        Log::clear();
        // The file just saved must load without a warning, which shows that the damage does not
        // follow into the new file.
        EXPECT_EQ(Settings(dir).getInt("Volume"), 1) << text;
        EXPECT_EQ(logLinesWith("unreadable"), 0);
        fs::remove(file());
    }
}

// One value of the wrong kind costs only that value: the privacy answer, the gate and the sound
// choices beside it are kept, the damaged file is kept aside, and a clean file follows.
TEST_F(SettingsTest, AValueOfTheWrongKindIsDroppedAloneWithAWarningNamingItAndTheFile) {
    struct Case {
        const char* bad;    // the damaged entry, inside the file below
        const char* field;  // how the warning names it
    };
    // For an int: a string, a fraction, a number above the limit of 2147483647, and null. The last
    // two cases damage another section, while the ints beside it must still load.
    const Case cases[] = {
        {"\"ints\": {\"Music\": \"x\", \"Volume\": 0, \"Privacy\": 1}", "ints.Music (expected a whole number)"},
        {"\"ints\": {\"Music\": 1.5, \"Volume\": 0, \"Privacy\": 1}", "ints.Music (expected a whole number)"},
        {"\"ints\": {\"Music\": 99999999999, \"Volume\": 0, \"Privacy\": 1}", "ints.Music (expected a whole number)"},
        {"\"ints\": {\"Music\": null, \"Volume\": 0, \"Privacy\": 1}", "ints.Music (expected a whole number)"},
        {"\"ints\": {\"Volume\": 0, \"Privacy\": 1}, \"floats\": {\"Music\": \"1\"}", "floats.Music (expected a number)"},
        {"\"ints\": {\"Volume\": 0, \"Privacy\": 1}, \"strings\": {\"Music\": 1}", "strings.Music (expected a string)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        fs::remove(dir / "settings.json.corrupt");
        Log::clear();
        // Each entry closes its own section and the last brace closes the document. The first case
        // becomes {"format": 1, "ints": {"Music": "x", "Volume": 0, "Privacy": 1}}.
        std::string text = std::string("{\"format\": 1, ") + c.bad + "}";
        std::ofstream(file(), std::ios::binary) << text;
        Settings s(dir);
        EXPECT_FALSE(s.hasKey("Music"));
        // The stored 0 must win over the default 7, so a section dropped as a whole would show
        // here.
        EXPECT_EQ(s.getInt("Volume", 7), 0);
        EXPECT_EQ(s.getInt("Privacy"), 1);
        EXPECT_EQ(logLinesWith(file().string() + ": " + c.field), 1);
        // This word is kept for a file given up as a whole; a single bad value gets the narrower
        // warning above.
        EXPECT_EQ(logLinesWith("unreadable"), 0);
        EXPECT_EQ(readAll(dir / "settings.json.corrupt"), text);  // kept aside as it was
        // Nothing was set here; dropping the value alone marks the store as changed, which lets
        // the next save replace the damaged file.
        EXPECT_TRUE(s.hasUnsavedChanges());                        // a clean file follows soon
        ASSERT_TRUE(s.save());
        Log::clear();
        Settings again(dir);
        EXPECT_EQ(again.getInt("Privacy"), 1);
        EXPECT_EQ(again.getInt("Volume", 7), 0);
        EXPECT_TRUE(Log::lines().empty());
        fs::remove(file());
    }
}

TEST_F(SettingsTest, AnUnreadableFileIsTreatedAsCorrupt) {
    // A folder under the file's name cannot be read as a file whatever the permissions are, yet it
    // can still be renamed out of the way.
    fs::create_directories(file());  // something that is not a file
    // The file is read in the constructor: the warning is expected before any value is asked for.
    Settings s(dir);
    EXPECT_EQ(logLinesWith("moved aside as"), 1);
    EXPECT_TRUE(fs::is_directory(dir / "settings.json.corrupt"));
    s.setString("Privacy", "ok");
    ASSERT_TRUE(s.save());
    EXPECT_EQ(Settings(dir).getString("Privacy"), "ok");
}

TEST_F(SettingsTest, DataFolderFollowsTheUsersEnvironmentUnlessSet) {
    EXPECT_EQ(Settings::dataDir(), dir);
    Settings::setDataDir({});
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    std::string keepXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(Settings::dataDir(), fs::path("/tmp/xdg-test/pretend-play"));
    ::unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // The fallback below HOME can be checked only where HOME is set and not empty.
    if (home && *home) {
        EXPECT_EQ(Settings::dataDir(), fs::path(home) / ".local/share/pretend-play");
    }
    // If the variable was not set at the start, it is already unset again and needs nothing more.
    if (oldXdg) ::setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
    Settings::setDataDir(dir);
}

TEST_F(SettingsTest, DumpShowsTheStoredSettingsAndTheDevice) {
    Engine engine;
    // The count of vibrations is static, so it has to start from zero for the dump to show exactly
    // 1.
    Device::reset();
    Settings::shared().setInt("Vibration", 1);
    Settings::shared().setFloat("CameraSize", 2.5f);
    Device::vibrate();
    Json dump = StateDump::build();
    EXPECT_EQ(dump["settings"]["Vibration"], 1);
    // 2.5 is exact in binary, so the float compares equal to the double here. Ints and floats
    // stand side by side under their keys in the dump, not in sections as in the file.
    EXPECT_EQ(dump["settings"]["CameraSize"], 2.5);
    EXPECT_EQ(dump["device"]["vibrations"], 1);
    Device::reset();
}

TEST(Device, DesktopServicesLogAndRecord) {
    Device::reset();
    Log::clear();
    Device::vibrate();
    EXPECT_TRUE(Log::contains("vibrate"));
    int shakes = 0;
    Device::setVibrateHandler([&] { ++shakes; });
    Device::vibrate();
    EXPECT_EQ(shakes, 1);
    // One call came before the handler was set and one after: the count does not depend on a
    // handler.
    EXPECT_EQ(Device::vibrationCount(), 2);
    // The handler refers to a local variable, so it must not stay set after this test.
    Device::setVibrateHandler(nullptr);

    Device::openURL("market://details?id=" + Device::applicationIdentifier());
    // A line break in an address could start a false line in the log. The address is still
    // recorded, as the count of two shows; only its logged form is changed.
    Device::openURL("https://example.invalid/privacy\n$(rm -rf /)");
    ASSERT_EQ(Device::openedUrls().size(), 2u);
    EXPECT_EQ(Device::openedUrls()[0], "market://details?id=com.pretendplay.game");
    EXPECT_TRUE(Log::contains("open URL: market://details?id=com.pretendplay.game"));
    EXPECT_FALSE(Log::contains("\n$(rm"));  // control characters never reach the log

    EXPECT_FALSE(Device::quitRequested());
    Device::quit();
    EXPECT_TRUE(Device::quitRequested());
    Device::setKeepScreenAwake(true);
    EXPECT_TRUE(Device::keepScreenAwake());
    EXPECT_TRUE(Device::internetReachable());
    Device::setInternetReachable(false);
    EXPECT_FALSE(Device::internetReachable());
    Device::setApplicationIdentifier("com.example.other");
    EXPECT_EQ(Device::applicationIdentifier(), "com.example.other");

    // Puts back the defaults too, the identifier and the reachable network, and not just the
    // records.
    Device::reset();
    EXPECT_FALSE(Device::quitRequested());
    EXPECT_TRUE(Device::openedUrls().empty());
    EXPECT_EQ(Device::applicationIdentifier(), "com.pretendplay.game");
    EXPECT_TRUE(Device::internetReachable());
}

TEST_F(SettingsTest, AChangeReachesTheDiskSoonAndChangesMadeTogetherAreWrittenOnce) {
    using Clock = std::chrono::steady_clock;
    Settings::resetShared();
    Settings& s = Settings::shared();
    const fs::path file = s.file();
    // Taken before the changes, so the delay cannot have run out at this time, however slowly the
    // test runs.
    const auto t0 = Clock::now();
    s.setInt("Music", 0);
    s.setInt("Volume", 0);  // with the first: one write for both
    // The smallest time stands for a missing file, so the comparison after the early call notices
    // a file being created as well as one being rewritten.
    const auto first = fs::exists(file) ? fs::last_write_time(file) : fs::file_time_type::min();
    // True means that nothing failed, not that something was written.
    ASSERT_TRUE(Settings::saveSharedIfDue(t0));  // too soon: nothing written yet
    EXPECT_EQ(fs::exists(file) ? fs::last_write_time(file) : fs::file_time_type::min(), first);
    EXPECT_TRUE(s.hasUnsavedChanges());

    // The time is passed in, so the test need not sleep. The delay is in seconds and is turned
    // into milliseconds with 50 to spare: a delay of 0.5 would give 550.
    ASSERT_TRUE(Settings::saveSharedIfDue(Clock::now() + std::chrono::milliseconds(int(Settings::kSaveDelay * 1000) + 50)));
    EXPECT_FALSE(s.hasUnsavedChanges());
    Settings fromDisk(dir);
    EXPECT_EQ(fromDisk.getInt("Music", 1), 0);
    EXPECT_EQ(fromDisk.getInt("Volume", 1), 0);
    EXPECT_LE(Settings::kSaveDelay, 1.0);  // a choice is on the disk within a second

    // Nothing changed since: no further write.
    auto written = fs::last_write_time(file);
    // Long past the delay, but with no unsaved change the time alone must not cause a write.
    ASSERT_TRUE(Settings::saveSharedIfDue(Clock::now() + std::chrono::seconds(5)));
    EXPECT_EQ(fs::last_write_time(file), written);
    Settings::resetShared();
}

TEST(Device, OnlyWebAndStoreAddressesAreHandedToTheDesktop) {
    struct Case {
        const char* url;
        bool openable;
    };
    // Besides the scheme, something must follow it, and spaces and control characters are refused.
    // An address starting with dashes could be taken for an option by the program it is handed to.
    const Case cases[] = {
        {"https://www.pretendplay.example/privacy", true},
        {"http://www.pretendplay.example/", true},
        {"market://details?id=com.pretendplay.game", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://x.example/a b", false},
        {"https://x.example/\n$(rm -rf /)", false},
        {"--help", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Device::isOpenableAddress(c.url), c.openable) << c.url;

    // The opener sees every address after it is recorded; without one nothing is handed on.
    Device::reset();
    std::vector<std::string> handed;
    Device::setUrlOpener([&](const std::string& u) { handed.push_back(u); });
    Device::openURL("https://www.pretendplay.example/");
    // The opener holds a reference to the local list, so it is removed before the list goes; the
    // next call then shows that recording works without an opener.
    Device::setUrlOpener(nullptr);
    Device::openURL("https://www.pretendplay.example/again");
    EXPECT_EQ(handed, (std::vector<std::string>{"https://www.pretendplay.example/"}));
    EXPECT_EQ(Device::openedUrls().size(), 2u);
    // The desktop opener refuses anything else without starting a program.
    Log::clear();
    Device::desktopOpener("file:///etc/passwd");
    EXPECT_TRUE(Log::contains("not opened"));
    Device::reset();
}

// An address the desktop could not open (no opener, or one that ends in an error) says so once in
// the log, in the game's words; the opener's own output stays off the game's.
TEST(Device, ADesktopOpenThatFailsIsLoggedOnce) {
    fs::path bin = fs::temp_directory_path() / ("pp_opener_" + std::to_string(::getpid()));
    fs::create_directories(bin);
    const char* oldPath = std::getenv("PATH");
    // The text is copied since changing PATH may invalidate the pointer, and it is needed again
    // after each case.
    std::string keepPath = oldPath ? oldPath : "";
    struct Case {
        const char* name;
        const char* script;  // the xdg-open found first on the PATH (null: none at all)
        const char* says;
    };
    const Case cases[] = {
        {"no opener", nullptr, "xdg-open could not be started"},
        {"an opener that fails", "#!/bin/sh\necho 'browser: cannot open display' >&2\nexit 4\n", "ended with status 4"},
        {"an opener that works", "#!/bin/sh\nexit 0\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script of the previous case must not remain, or the case without an opener would
        // find one.
        fs::remove(bin / "xdg-open");
        if (c.script) {
            std::ofstream(bin / "xdg-open") << c.script;
            // The stream above has closed by now; the file needs the right to execute before it
            // can be started as a program.
            fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        }
        ::setenv("PATH", bin.c_str(), 1);
        Log::clear();
        // PATH holds just the test's folder during this call, so an xdg-open installed on the
        // machine is not found. The scripts still run, as they name their shell by its full path
        // and use only what is built into it.
        Device::desktopOpener("https://play.google.com/store/apps/details?id=com.pretendplay.game");
        ::setenv("PATH", keepPath.c_str(), 1);
        // The call does not wait for the opener, so its end is collected here: at most 500 rounds
        // of 10 ms, about 5 seconds, before the check below fails.
        for (int i = 0; i < 500 && Device::openersRunning() > 0; ++i) {  // the opener ends on its own time
            Device::collectOpeners();
            ::usleep(10000);
        }
        EXPECT_EQ(Device::openersRunning(), 0u);
        // Collecting again after the end must not repeat the message; the counts below would then
        // be above 1.
        for (int i = 0; i < 5; ++i) Device::collectOpeners();
        if (c.says) {
            EXPECT_EQ(logLinesWith("open URL: the desktop could not open https://play.google.com/store/apps/details?id="), 1);
            EXPECT_EQ(logLinesWith(c.says), 1);
        } else {
            // An opener that succeeds leaves the log empty, so a log line after an opening always
            // points to a failure in these cases.
            EXPECT_TRUE(Log::lines().empty());
        }
    }
    fs::remove_all(bin);
}

TEST_F(SettingsTest, GoingToTheBackgroundWritesTheStoredSettingsAtOnce) {
    Settings::resetShared();
    Settings::shared().setInt("Vibration", 0);
    // The change is still only in memory, so the file seen after the next call was written by that
    // call, without waiting for the save delay.
    ASSERT_FALSE(fs::exists(file()));
    Device::enteredBackground();
    ASSERT_TRUE(fs::exists(file()));
    EXPECT_EQ(Settings(dir).getInt("Vibration", 1), 0);
    EXPECT_FALSE(Settings::shared().hasUnsavedChanges());
    // Drops the shared object, so a later test does not go on with values from this folder.
    Settings::resetShared();
}
