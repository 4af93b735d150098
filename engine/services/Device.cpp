#include "engine/services/Device.h"

#include "engine/core/Log.h"

namespace eng {
namespace {

constexpr const char* kDefaultIdentifier = "com.pretendplay.game";

struct State {
    std::function<void()> vibrateHandler;
    int vibrations = 0;
    std::vector<std::string> urls;
    bool quit = false;
    bool keepAwake = false;
    std::string identifier = kDefaultIdentifier;
    bool online = true;
};
State& st() {
    static State s;
    return s;
}

// Addresses come from settings and content: keep control characters out of the log.
std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    return out;
}

}  // namespace

void Device::vibrate() {
    State& s = st();
    ++s.vibrations;
    if (s.vibrateHandler) {
        auto h = s.vibrateHandler;  // the handler may replace itself
        h();
    } else {
        Log::info("vibrate");
    }
}

void Device::setVibrateHandler(std::function<void()> handler) { st().vibrateHandler = std::move(handler); }
int Device::vibrationCount() { return st().vibrations; }

void Device::openURL(const std::string& url) {
    st().urls.push_back(url);
    Log::info("open URL: " + printable(url));
}
const std::vector<std::string>& Device::openedUrls() { return st().urls; }

void Device::quit() {
    if (!st().quit) Log::info("quit requested");
    st().quit = true;
}
bool Device::quitRequested() { return st().quit; }

void Device::setKeepScreenAwake(bool on) { st().keepAwake = on; }
bool Device::keepScreenAwake() { return st().keepAwake; }

std::string Device::applicationIdentifier() { return st().identifier; }
void Device::setApplicationIdentifier(const std::string& id) { st().identifier = id; }

bool Device::internetReachable() { return st().online; }
void Device::setInternetReachable(bool on) { st().online = on; }

void Device::reset() { st() = State{}; }

nlohmann::json Device::toJson() {
    State& s = st();
    return {{"vibrations", s.vibrations},
            {"openedUrls", s.urls},
            {"quitRequested", s.quit},
            {"keepScreenAwake", s.keepAwake},
            {"applicationIdentifier", s.identifier},
            {"internetReachable", s.online}};
}

}  // namespace eng
