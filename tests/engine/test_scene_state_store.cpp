// The scenes' kept state and the one writer of kept files: files written whole (never half), read
// back, a damaged file moved aside once, a newer format never touched, the after-write hook told
// of every file written (settings too), on the main thread.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/SceneStateStore.h"
#include "engine/services/DataFiles.h"
#include "engine/services/Settings.h"

using namespace eng;
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// A missing file and an empty one both come back as an empty string, since nothing is streamed in
// either case. Binary mode keeps the bytes exactly as they lie on the disk.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Counts lines, not occurrences: the comparison adds 0 or 1, so a line holding the text twice
// still counts once.
int logLinesWith(const std::string& needle) {
    int n = 0;
    for (auto& l : Log::lines()) n += l.find(needle) != std::string::npos;
    return n;
}

// The folder is removed but not created before a test, so a store has to make it on its first
// write. The hook records each path together with the thread it was called on.
struct StoreTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("pp_scene_state_" + std::to_string(::getpid()));
    std::vector<fs::path> hooked;
    std::vector<std::thread::id> hookThreads;
    void SetUp() override {
        fs::remove_all(dir);
        Log::clear();
        datafiles::setAfterWriteHook([this](const fs::path& p) {
            hooked.push_back(p);
            hookThreads.push_back(std::this_thread::get_id());
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it must be gone before gtest destroys the object.
        datafiles::setAfterWriteHook(nullptr);
        fs::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before a store looks for it.
    void put(const std::string& name, const std::string& text) {
        fs::create_directories(dir);
        std::ofstream(dir / name) << text;
    }
};

TEST_F(StoreTest, AStateIsWrittenWholeOnTheWriterThreadAndReadBackByANewStore) {
    Json state = {{"items", {{"Room/Ball", {{"position", {1, 2, 0}}}}}}};
    {
        SceneStateStore store(dir);
        ASSERT_TRUE(store.write("Home", state));
        Json again;
        EXPECT_EQ(store.read("Home", again), SceneStateStore::Found::State);  // the newest, before the disk has it
        EXPECT_EQ(again, state);
        // The hook's records are checked right after this call, so flush must not return before
        // the file is written and the hook has been told.
        store.flush();
        EXPECT_EQ(hooked, std::vector<fs::path>{store.fileOf("Home")});
        ASSERT_EQ(hookThreads.size(), 1u);
        EXPECT_EQ(hookThreads[0], std::this_thread::get_id()) << "the hook runs on the main thread";
    }
    Json doc = Json::parse(readAll(dir / "Home.json"));
    EXPECT_EQ(doc["format"], SceneStateStore::kFormat);
    EXPECT_EQ(doc["scene"], "Home");
    // A second store has nothing pending in memory, so what it returns can only have come from the
    // file.
    SceneStateStore fresh(dir);
    Json read;
    EXPECT_EQ(fresh.read("Home", read), SceneStateStore::Found::State);
    EXPECT_EQ(read, state);
    EXPECT_EQ(fresh.read("Station", read), SceneStateStore::Found::Nothing);
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().extension(), ".json") << "no temporary file is left";
}

TEST_F(StoreTest, ManyWritesOfOneSceneEndWithTheNewest) {
    SceneStateStore store(dir);
    // The writes may overtake one another on the way to the disk; only the last value, 199, has to
    // be there after the flush.
    for (int i = 0; i < 200; ++i) store.write("Home", Json{{"n", i}});
    store.flush();
    EXPECT_EQ(Json::parse(readAll(dir / "Home.json"))["state"]["n"], 199);
}

TEST_F(StoreTest, SceneNamesNeverReachOutsideTheFolder) {
    SceneStateStore store(dir);
    // A parent step, a separator, no name, a name that already has the extension, and bytes
    // outside ASCII.
    for (const char* name : {"../settings", "a/b", "", "Home.json", "Ha\xC3\xB6s"}) {
        fs::path f = store.fileOf(name);
        EXPECT_EQ(f.parent_path(), dir) << name;
        EXPECT_EQ(f.filename().string().find('/'), std::string::npos);
    }
    // If a slash became %2F while a percent sign stayed as it is, both names would share one file
    // and overwrite each other.
    EXPECT_NE(store.fileOf("a/b"), store.fileOf("a%2Fb"));
}

TEST_F(StoreTest, ADamagedFileIsMovedAsideWithOneWarning) {
    struct Case {
        const char* text;
        const char* why;
    };
    // The damage moves inwards: text that does not parse, a wrong outermost type, no format,
    // another scene's name, and a state that is not an object.
    for (const Case& c : {Case{"{ nope", "not valid JSON"}, Case{"[]", "expected an object"},
                          Case{"{\"scene\": \"Home\", \"state\": {}}", "\"format\""},
                          Case{"{\"format\": 1, \"scene\": \"Garden\", \"state\": {}}", "\"scene\""},
                          Case{"{\"format\": 1, \"scene\": \"Home\", \"state\": []}", "\"state\""}}) {
        SCOPED_TRACE(c.text);
        // The counts below are exact, so the warnings of the previous case must not remain.
        Log::clear();
        put("Home.json", c.text);
        SceneStateStore store(dir);
        Json state;
        EXPECT_EQ(store.read("Home", state), SceneStateStore::Found::Damaged);
        EXPECT_EQ(logLinesWith("is unreadable"), 1);
        EXPECT_EQ(logLinesWith(c.why), 1);
        EXPECT_EQ(readAll(dir / "Home.json.corrupt"), c.text);
        // The first read moved the file away, so the second finds none: Nothing, not Damaged
        // again.
        EXPECT_EQ(store.read("Home", state), SceneStateStore::Found::Nothing);
        EXPECT_EQ(logLinesWith("is unreadable"), 1) << "said once";
    }
}

TEST_F(StoreTest, ANewerFormatIsLeftAloneWhateverIsAsked) {
    const std::string text = "{\"format\": 7, \"scene\": \"Home\", \"state\": {\"later\": true}}";
    put("Home.json", text);
    SceneStateStore store(dir);
    Json state;
    EXPECT_EQ(store.read("Home", state), SceneStateStore::Found::Newer);
    EXPECT_EQ(logLinesWith("newer version"), 1);
    EXPECT_FALSE(store.write("Home", Json{{"mine", 1}}));
    std::string error;
    EXPECT_FALSE(store.writeNow("Home", Json{{"mine", 1}}, &error));
    EXPECT_NE(error.find("newer"), std::string::npos);
    // Erasing returns no result to check, so the unchanged text after the flush is the proof that
    // both calls left the file alone.
    store.erase("Home");
    store.eraseAll();
    store.flush();
    EXPECT_EQ(readAll(dir / "Home.json"), text);
    EXPECT_TRUE(store.isNewerFile("Home"));
}

TEST_F(StoreTest, EraseForgetsOneSceneOrEveryScene) {
    SceneStateStore store(dir);
    store.write("Home", Json{{"a", 1}});
    store.write("Station", Json{{"b", 2}});
    store.flush();
    store.erase("Home");
    Json state;
    // There is no flush between the erase and these checks, so the state and its file must both be
    // gone by now.
    EXPECT_EQ(store.read("Home", state), SceneStateStore::Found::Nothing);
    EXPECT_FALSE(fs::exists(dir / "Home.json"));
    EXPECT_EQ(store.read("Station", state), SceneStateStore::Found::State);
    store.eraseAll();
    EXPECT_EQ(store.read("Station", state), SceneStateStore::Found::Nothing);
    EXPECT_FALSE(fs::exists(dir / "Station.json"));
    // Shows that the erasing holds on the disk and not just in the first store's memory.
    SceneStateStore fresh(dir);
    EXPECT_EQ(fresh.read("Station", state), SceneStateStore::Found::Nothing);
}

TEST_F(StoreTest, TheSettingsStoreWritesThroughTheSameWriter) {
    Settings s(dir);
    s.setInt("RememberRooms", 0);
    ASSERT_TRUE(s.save());
    EXPECT_EQ(hooked, std::vector<fs::path>{s.file()});
    // The default 1 differs from the stored 0, so a lost value could not pass as a kept one.
    EXPECT_EQ(Settings(dir).getInt("RememberRooms", 1), 0);
}

TEST_F(StoreTest, AFolderThatCannotBeMadeIsReportedAndNothingIsLost) {
    // A plain file in the folder's place makes creating the folder fail even for a user whom
    // permissions would not stop.
    put("blocker", "a file where the folder should be");
    std::string error;
    EXPECT_FALSE(datafiles::writeAtomically(dir / "blocker" / "Home.json", "{}", error));
    EXPECT_NE(error.find("blocker"), std::string::npos);
    EXPECT_EQ(readAll(dir / "blocker"), "a file where the folder should be");
    EXPECT_TRUE(hooked.empty());
}

}  // namespace
