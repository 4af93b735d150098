/*
 * Each game event takes two paths: the static Analytics calls first add it to a bounded in-memory
 * list, then hand it to the current service, which by default appends it as a line to a file. The
 * list feeds the state dump through a section registered by an engine system, and that system also
 * empties it for a new engine. Both paths build their JSON separately, so a changed key must be
 * changed in the JsonLinesAnalytics method and in its Analytics counterpart.
 */
#include "engine/services/Analytics.h"

#include <fstream>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/StateDump.h"
#include "engine/services/DataFiles.h"
#include "engine/services/Settings.h"
#include "engine/time/Time.h"

namespace eng {

// The returned words go into both the file and the dump, so renaming one changes the data format.
// A value outside the enumerators falls through the switch and gives "?".
const char* toString(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start: return "start";
        case ProgressionStatus::Complete: return "complete";
        case ProgressionStatus::Fail: return "fail";
    }
    return "?";
}
const char* toString(AdAction a) {
    switch (a) {
        case AdAction::FailedShow: return "failedShow";
        case AdAction::RewardReceived: return "rewardReceived";
        case AdAction::Request: return "request";
        case AdAction::Loaded: return "loaded";
        case AdAction::FailedLoad: return "failedLoad";
        case AdAction::Show: return "show";
        case AdAction::Closed: return "closed";
    }
    return "?";
}
const char* toString(AdType t) {
    switch (t) {
        case AdType::RewardedVideo: return "rewardedVideo";
        case AdType::Interstitial: return "interstitial";
        case AdType::Banner: return "banner";
    }
    return "?";
}

namespace {

std::vector<nlohmann::ordered_json>& sentList() {
    static std::vector<nlohmann::ordered_json> list;
    return list;
}
// Bounded: a long session cannot grow the dump without end.
constexpr size_t kMaxKept = 2000;

// Starts an event with the two keys common to all kinds. ordered_json keeps insertion order, so
// these come first and the caller's keys follow in the order they are assigned.
nlohmann::ordered_json stamped(const char* kind) {
    nlohmann::ordered_json e;
    e["time"] = Time::time();
    e["kind"] = kind;
    return e;
}
// Drops the oldest event before adding when the list is full: at 2000 entries it erases one, then
// appends, and stays at 2000.
void record(const nlohmann::ordered_json& e) {
    auto& l = sentList();
    if (l.size() >= kMaxKept) l.erase(l.begin());
    l.push_back(e);
}

// Null until service() is first called or setService() supplies a back end.
std::unique_ptr<AnalyticsService>& current() {
    static std::unique_ptr<AnalyticsService> s;
    return s;
}

// Clears the record of each new engine and gives the dump its section.
class AnalyticsSection final : public EngineSystem {
public:
    AnalyticsSection() {
        Analytics::clearSent();
        // The static initialiser runs once per process, so later engines clear the list without
        // registering the section again.
        static const bool registered = [] {
            StateDump::registerSection("analytics", [] {
                Json out = Json::array();
                // The events are ordered_json while the section is built from Json, so each is
                // converted by way of its text.
                for (auto& e : Analytics::sent()) out.push_back(Json::parse(e.dump()));
                return out;
            });
            return true;
        }();
        (void)registered;
    }
};

}  // namespace

ENG_REGISTER_SYSTEM(AnalyticsSection);

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path dir, std::uintmax_t maxBytes)
    : dir_(std::move(dir)), maxBytes_(maxBytes) {}

std::filesystem::path JsonLinesAnalytics::file() const { return (dir_.empty() ? Settings::dataDir() : dir_) / kFileName; }

// Opens and closes the file for each event, so no handle stays tied to a path that may change
// between calls.
void JsonLinesAnalytics::send(nlohmann::ordered_json event) {
    namespace fs = std::filesystem;
    std::string line = event.dump() + "\n";
    fs::path f = file();
    std::error_code ec;
    fs::create_directories(f.parent_path(), ec);
    auto size = fs::file_size(f, ec);
    // A missing file sets `ec` and skips the rotation; its size must not be used then. With the
    // default limit of 1048576, a file of 1048000 bytes and a line of 600 make 1048600, so the
    // file is moved and the line starts a new one.
    if (!ec && size + line.size() > maxBytes_) {
        fs::path old = f;
        old += ".1";
        fs::rename(f, old, ec);  // replaces the older rotation
    }
    std::ofstream out(f, std::ios::app | std::ios::binary);
    out << line;
    // A failed open also leaves the stream in a failed state, so this one test covers opening and
    // writing.
    if (!out && !warned_) {
        warned_ = true;  // once: an unwritable folder must not flood the log
        Log::warning("analytics: cannot write " + f.string());
    }
    // Closing flushes the buffered line, so the hook finds it in the file.
    out.close();
    datafiles::notifyWritten(f);  // a kept file changed (the browser copies it to its storage)
}

void JsonLinesAnalytics::initialize() { send(stamped("initialize")); }
void JsonLinesAnalytics::designEvent(const std::string& id) {
    auto e = stamped("design");
    e["id"] = id;
    send(std::move(e));
}
void JsonLinesAnalytics::progressionEvent(ProgressionStatus status, const std::string& part1, const std::string& part2,
                                          int score) {
    auto e = stamped("progression");
    e["status"] = toString(status);
    e["part1"] = part1;
    e["part2"] = part2;
    e["score"] = score;
    send(std::move(e));
}
void JsonLinesAnalytics::adEvent(AdAction action, AdType type, const std::string& network, const std::string& placement) {
    auto e = stamped("ad");
    e["action"] = toString(action);
    e["adType"] = toString(type);
    e["network"] = network;
    e["placement"] = placement;
    send(std::move(e));
}
void JsonLinesAnalytics::endSession() { send(stamped("endSession")); }

// Creates the default back end on first use, and again after setService() was given null.
AnalyticsService& Analytics::service() {
    if (!current()) current() = std::make_unique<JsonLinesAnalytics>();
    return *current();
}
// Destroys the previous back end, so a reference obtained earlier from service() must not be kept
// across this call.
void Analytics::setService(std::unique_ptr<AnalyticsService> s) { current() = std::move(s); }

void Analytics::initialize() {
    record(stamped("initialize"));
    service().initialize();
}
void Analytics::designEvent(const std::string& id) {
    auto e = stamped("design");
    e["id"] = id;
    // Recorded before the service is called, so the list does not depend on what the back end does
    // with the event.
    record(e);
    service().designEvent(id);
}
void Analytics::progressionEvent(ProgressionStatus status, const std::string& part1, const std::string& part2, int score) {
    auto e = stamped("progression");
    e["status"] = toString(status);
    e["part1"] = part1;
    e["part2"] = part2;
    e["score"] = score;
    record(e);
    service().progressionEvent(status, part1, part2, score);
}
void Analytics::adEvent(AdAction action, AdType type, const std::string& network, const std::string& placement) {
    auto e = stamped("ad");
    e["action"] = toString(action);
    e["adType"] = toString(type);
    e["network"] = network;
    e["placement"] = placement;
    record(e);
    service().adEvent(action, type, network, placement);
}
void Analytics::endSession() {
    record(stamped("endSession"));
    service().endSession();
}

const std::vector<nlohmann::ordered_json>& Analytics::sent() { return sentList(); }
void Analytics::clearSent() { sentList().clear(); }

}  // namespace eng
