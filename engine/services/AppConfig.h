#pragma once
// Settings of the running application that the executable's command line gives and the engine's
// services read: where the settings store lives, and whether the device counts as online.
#include <string>

namespace eng {

class AppConfig {
public:
    // Folder of the settings store; empty: the platform's user data folder.
    static const std::string& dataDir();
    static void setDataDir(std::string dir);
    // Internet reachability as the device services report it.
    static bool online();
    static void setOnline(bool on);
    static void reset();  // empty data folder, online
};

}  // namespace eng
