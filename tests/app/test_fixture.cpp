// The engine fixture scene run the way the executable runs it: headless, scripted, with dumps.
// It must show music, looping sparkles, a swaying kite, and a Play button wired in data to a click
// sound, a confetti burst and a spin whose animation event writes one log line per pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "tests/app/DumpQuery.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// logCount compares whole log entries with this text, so a changed wording or an added prefix
// would make the counts drop to 0.
const std::string kSpinLine = "animation event OnKiteSpin on Kite";

// Gives the test a scratch folder that receives the script, the stored data and the dumps, and
// wraps the dumpq helpers so that the checks read by object path.
class FixtureRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("pp_fixture_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The log is reached through a static call and does not belong to this fixture, so lines
        // from earlier in the process must not reach the counts.
        eng::Log::clear();
    }
    void TearDown() override { fs::remove_all(dir); }

    Json read(const std::string& name) { return dumpq::read(dir / name); }
    // Hands back a reference, so callers keep the dump in a named variable that lives as long as
    // the result is used.
    static const Json& object(const Json& dump, const std::string& path) { return dumpq::object(dump, path); }
    static const Json& component(const Json& dump, const std::string& path, const std::string& type) {
        return dumpq::component(dump, path, type);
    }
    static int sounds(const Json& dump, const std::string& source, const std::string& clip, bool oneShot) {
        return dumpq::sounds(dump, source, clip, oneShot);
    }
    // Counts entries equal to the whole line; one that merely contains the text does not count.
    static int logCount(const Json& dump, const std::string& line) {
        return int(std::count(dump["log"].begin(), dump["log"].end(), Json(line)));
    }
    // rfind with position 0 can match only at the start, so a line that mentions "error: " further
    // on is not taken for a problem.
    static bool logHasProblems(const Json& dump) {
        return std::any_of(dump["log"].begin(), dump["log"].end(), [](const Json& l) {
            std::string s = l.get<std::string>();
            return s.rfind("warning: ", 0) == 0 || s.rfind("error: ", 0) == 0;
        });
    }

    fs::path dir;
};

}  // namespace

TEST_F(FixtureRun, MusicSparklesSwayAndAButtonThatClicksBurstsAndSpins) {
    // 0.5 s of idle; a click; the spin (1.2 s, event at 0.6) runs out; a second click and spin.
    std::ofstream(dir / "run.script") << "wait 0.5\n"
                                         "dump idle.json\n"
                                         "click Canvas/PlayButton\n"
                                         "frames 2\n"
                                         "dump clicked.json\n"
                                         "wait 1.5\n"
                                         "dump spun.json\n"
                                         "click Canvas/PlayButton\n"
                                         "wait 1.5\n";
    // The script is complete on disk by now: the temporary stream above closed its file at the end
    // of its statement.
    app::Options o;
    o.headless = true;
    o.scene = "Fixture";
    o.script = (dir / "run.script").string();
    o.outDir = dir.string();
    o.dataDir = dir.string();
    // The script never dumps end.json itself; this option supplies the state after the last wait.
    o.dump = (dir / "end.json").string();
    o.width = 320;
    o.height = 180;
    // A failed run stops the test here, before it reads dumps that may not exist.
    ASSERT_EQ(app::run(o), 0);

    Json idle = read("idle.json"), clicked = read("clicked.json"), spun = read("spun.json"), end = read("end.json");

    {
        SCOPED_TRACE("idle");
        EXPECT_FALSE(logHasProblems(idle)) << idle["log"].dump(1);
        EXPECT_EQ(sounds(idle, "Music", "music_loop", false), 1);
        // Together with the check above, this makes the music the only entry in the list.
        EXPECT_EQ(idle["sounds"].size(), 1u) << "nothing else before the click";
        const Json& music = component(idle, "Music", "AudioSource");
        EXPECT_EQ(music["playing"], true);
        EXPECT_EQ(music["loop"], true);
        const Json& sparkles = component(idle, "Sun/Sparkles", "ParticleSystem");
        EXPECT_EQ(sparkles["emitting"], true);
        EXPECT_GT(sparkles["particles"].get<int>(), 0);
        EXPECT_EQ(component(idle, "Confetti", "ParticleSystem")["playing"], false);
        EXPECT_EQ(component(idle, "Kite", "Animator")["state"], "Idle");
        // The scene places the kite at -20 degrees (340); the sway has turned it since.
        float idleAngle = object(idle, "Kite")["euler"][2].get<float>();
        // Angles are compared on the 0 to 360 scale: 344 is 4 degrees from the placed angle and
        // passes, while 342 is only 2 away and fails.
        EXPECT_GT(std::fabs(idleAngle - 340.f), 3.f) << idleAngle;
    }

    {
        SCOPED_TRACE("clicked");
        EXPECT_EQ(sounds(clicked, "Sfx", "click", true), 1);
        const Json& confetti = component(clicked, "Confetti", "ParticleSystem");
        EXPECT_EQ(confetti["emitting"], true);
        EXPECT_GT(confetti["particles"].get<int>(), 0);
        EXPECT_EQ(component(clicked, "Kite", "Animator")["state"], "Spin");
        // Only two frames have passed since the click, far short of the event at 0.6 s.
        EXPECT_EQ(logCount(clicked, kSpinLine), 0) << "the event is half-way through the spin";
    }

    {
        SCOPED_TRACE("spun");
        // The 1.5 s wait outlasts the 1.2 s spin, so its event has fired by now.
        EXPECT_EQ(logCount(spun, kSpinLine), 1);
        // Checks emission and not the particle count, since particles already released may outlive
        // the burst.
        EXPECT_EQ(component(spun, "Confetti", "ParticleSystem")["emitting"], false) << "a burst, not a loop";
        // The animator is still in Spin after the clip has run out, so the second click has to
        // start the spin again from that same state.
        EXPECT_EQ(component(spun, "Kite", "Animator")["state"], "Spin");
        EXPECT_NEAR(object(spun, "Kite")["localScale"][0].get<float>(), 1.f, 1e-4f) << "the spin ends at rest size";
    }

    {
        SCOPED_TRACE("end");
        // The log accumulates over the run: one line from the first spin and one from the second.
        EXPECT_EQ(logCount(end, kSpinLine), 2) << "once per pass of the spin";
        // The list keeps sounds from earlier in the run: the first click, already counted in
        // clicked.json, is counted again here.
        EXPECT_EQ(sounds(end, "Sfx", "click", true), 2);
        EXPECT_EQ(sounds(end, "Music", "music_loop", false), 1) << "started once";
        EXPECT_EQ(component(end, "Music", "AudioSource")["playing"], true);
        EXPECT_EQ(component(end, "Sun/Sparkles", "ParticleSystem")["emitting"], true);
        EXPECT_FALSE(logHasProblems(end)) << end["log"].dump(1);
    }
}
