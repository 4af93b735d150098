/*
 * Keeps what the game asks of the device in one process-wide State and passes a request on where a
 * handler is installed. An address given to openURL() is recorded, logged and handed to the
 * opener. When that is desktopOpener(), it is checked and given to a forked xdg-open whose pid
 * goes into the list of openings. collectOpeners() must then be called regularly, since it alone
 * reaps those children and reports failures. reset() replaces everything in the State except that
 * list.
 */
#include "engine/services/Device.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Settings.h"

namespace eng {
namespace {

constexpr const char* kDefaultIdentifier = "com.pretendplay.game";

struct State {
    std::function<void()> vibrateHandler;
    int vibrations = 0;
    std::vector<std::string> urls;
    std::function<void(const std::string&)> opener;
    std::function<std::string(const std::string&)> storePage;
    struct Opening {
        pid_t pid;
        std::string url;
    };
    // Each entry is a child not yet waited for. Until waitpid() reaps it the system keeps its pid
    // reserved, so the number cannot come to mean another process.
    std::vector<Opening> openings;  // desktop openers still running
    bool quit = false;
    bool keepAwake = false;
    std::string identifier = kDefaultIdentifier;
    bool online = true;
};
// Built on first use, so a call made while other statics are being initialised still finds a
// complete State.
State& st() {
    static State s;
    return s;
}

// Addresses come from settings and content: keep control characters out of the log.
std::string printable(const std::string& s) {
    // The bytes are read as unsigned: as signed chars, those of UTF-8 letters would be negative,
    // fall below 0x20 and turn into '?'. A line break between a and b gives "a?b".
    std::string out;
    for (unsigned char c : s) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    return out;
}

}  // namespace

void Device::vibrate() {
    State& s = st();
    // Counted whether or not a handler is set, so the count is of requests.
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

std::string Device::storePageAddress(const std::string& applicationId) {
    if (auto maker = st().storePage) return maker(applicationId);
#if defined(__ANDROID__)
    return "market://details?id=" + applicationId;
#else
    return "https://play.google.com/store/apps/details?id=" + applicationId;
#endif
}

void Device::setStorePageMaker(std::function<std::string(const std::string&)> maker) { st().storePage = std::move(maker); }

void Device::openURL(const std::string& url) {
    // Recorded before the opener sees it, so openedUrls() also lists addresses the opener refuses.
    st().urls.push_back(url);
    Log::info("open URL: " + printable(url));
    // Calls a copy, so an opener that replaces itself or calls reset() does not destroy the
    // function being run.
    if (auto opener = st().opener) opener(url);
}

void Device::setUrlOpener(std::function<void(const std::string&)> opener) { st().opener = std::move(opener); }

bool Device::isOpenableAddress(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0 && url.size() > std::char_traits<char>::length(p); };
    if (!starts("http://") && !starts("https://") && !starts("market://")) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

void Device::desktopOpener(const std::string& url) {
    if (!isOpenableAddress(url)) {
        Log::info("not opened (only http, https and market addresses are): " + printable(url));
        return;
    }
    // Everything the child needs is made before fork: after it only dup2, exec and _exit run.
    std::string program = "xdg-open";
    // The pointers lead into program and url, which both outlive the fork. execvp() wants the
    // closing null and non-const pointers, hence the cast.
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    // Close-on-exec drops this descriptor in xdg-open, while the copies dup2() makes don't inherit
    // the flag and stay open. If the open fails, the address is still opened, with the output left
    // where it was.
    int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_t pid = ::fork();
    if (pid < 0) {
        if (devNull >= 0) ::close(devNull);
        Log::warning("open URL: cannot start xdg-open for " + printable(url));
        return;
    }
    // _exit() is reached only when execvp() fails. It skips the exit handlers and buffered output
    // copied from the game, and its 127 is what collectOpeners() reads as "could not be started".
    if (pid == 0) {
        // A browser's complaints are not the game's: what failed is said once, in the log.
        if (devNull >= 0) {
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (devNull >= 0) ::close(devNull);
    st().openings.push_back({pid, url});  // reaped by collectOpeners() once it has ended
}

size_t Device::openersRunning() { return st().openings.size(); }

void Device::collectOpeners() {
    auto& openings = st().openings;
    for (size_t i = 0; i < openings.size();) {
        int status = 0;
        // Asks for this pid alone and does not block, so a frame never waits for a browser and
        // other children of the process are left to their owners.
        pid_t done = ::waitpid(openings[i].pid, &status, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR)) {
            ++i;
            continue;
        }
        // Any other waitpid() error also counts as ended, so the entry is dropped instead of being
        // asked about forever.
        bool ok = done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!ok) {
            // The negative result is tested first because status holds nothing then. An exit with
            // 3 gives "xdg-open ended with status 3".
            std::string why = done < 0                                       ? "it could not be followed"
                              : WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "xdg-open could not be started"
                              : WIFEXITED(status) ? "xdg-open ended with status " + std::to_string(WEXITSTATUS(status))
                                                  : "xdg-open was stopped by a signal";
            Log::warning("open URL: the desktop could not open " + printable(openings[i].url) + " (" + why + ")");
        }
        // i stays put, since the next entry moves into this place: erasing B from A, B, C leaves C
        // at index 1.
        openings.erase(openings.begin() + long(i));
    }
}
const std::vector<std::string>& Device::openedUrls() { return st().urls; }

void Device::quit() {
    if (!st().quit) Log::info("quit requested");
    st().quit = true;
}
bool Device::quitRequested() { return st().quit; }

void Device::enteredBackground() {
    // What the systems keep (the scene's state) first, then the stored settings.
    if (Engine* e = Engine::current()) e->notifyEnteredBackground();
    std::string error;
    if (!Settings::saveShared(&error)) Log::warning("settings: not saved on going to the background: " + error);
}

void Device::setKeepScreenAwake(bool on) { st().keepAwake = on; }
bool Device::keepScreenAwake() { return st().keepAwake; }

std::string Device::applicationIdentifier() { return st().identifier; }
void Device::setApplicationIdentifier(const std::string& id) { st().identifier = id; }

// Gives back the flag last set, true at the start; nothing is probed here.
bool Device::internetReachable() { return st().online; }
void Device::setInternetReachable(bool on) { st().online = on; }

// The opener goes too; openers still running are still reaped later.
void Device::reset() {
    // Dropping these pids would leave the ended children as zombies, with nobody to wait for them.
    auto running = std::move(st().openings);
    st() = State{};
    st().openings = std::move(running);
}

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
