#pragma once
// The executable: options, the window or headless run, script replay, screenshots and dumps.
//
// Exit status: 0 success; 1 the window or an output file could not be made; 2 a bad command line
// or script (with the line); 3 content that fails to load.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/services/Screen.h"

namespace app {

struct Options {
    bool headless = false;
    float dt = 1.f / 60.f;
    uint64_t seed = 1;
    std::string scene;       // empty: build index 0
    std::string script;
    int frames = 1;          // frames run after the script
    bool quitAfterScript = false;  // a window run ends once the script, its frames and outputs are done
    std::string screenshot;
    std::string dump;
    std::string dataDir;
    std::string outDir;      // where relative output paths of a script go
    int width = 1280, height = 720;
    bool hasSafeArea = false;
    eng::Rect safeArea{};
    int online = -1;         // -1: offline headless, online in a window
    bool timings = false;    // report on stderr when the first frame was drawn
    bool noThreads = false;  // background work on the game's thread, as in the browser
    bool help = false;
};

// Parses the arguments after the program name. False with a message naming the option.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string usage();

// The window's answer to a scene that fails to load: a screen over everything with the message and
// a button back to the scene that was showing (or, with none, a button that quits).
void showErrorScreen(const std::string& scene, const std::string& message);
bool quitRequested();

// Runs the game as the options say; returns the exit status.
int run(const Options& opts);
int main(int argc, char** argv);

}  // namespace app
