/*
 * Keeps the process-wide application settings in one function-local static, which every accessor
 * shares and reset() overwrites with a fresh State.
 */
#include "engine/services/AppConfig.h"

namespace eng {

namespace {
struct State {
    std::string dataDir;
    bool online = true;
};
State& st() {
    static State s;
    return s;
}
}  // namespace

const std::string& AppConfig::dataDir() { return st().dataDir; }
void AppConfig::setDataDir(std::string dir) { st().dataDir = std::move(dir); }
bool AppConfig::online() { return st().online; }
void AppConfig::setOnline(bool on) { st().online = on; }
void AppConfig::reset() { st() = State{}; }

}  // namespace eng
