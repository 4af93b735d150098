#pragma once
// The analytics service: the game reports design, progression and ad events through one small
// interface; which back end receives them is chosen by the platform layer.
//
// The default back end needs no network and no account: it appends every event as one JSON line to
// analytics.jsonl in the data folder (Settings::dataDir(); kept under 1 MB: a full file is moved to
// analytics.jsonl.1, replacing the older one) and keeps the events of the running engine for the
// state dump's "analytics" section. A real SDK plugs in with Analytics::setService().
//
// Line format (one object per event, keys in this order):
//   {"time": 1.5, "kind": "design", "id": "MainMenu:PlayButtonClicked:0"}
//   {"time": 0, "kind": "progression", "status": "start", "part1": "Selection", "part2": "SelectionSceneStart", "score": 0}
//   {"time": 2, "kind": "ad", "action": "rewardReceived", "adType": "rewardedVideo", "network": "Home", "placement": "3"}
//   {"time": 0, "kind": "initialize"}        {"time": 9, "kind": "endSession"}
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

enum class ProgressionStatus { Start, Complete, Fail };
// What happened to an ad: the two results the game reports for rewarded videos (failed show,
// reward received), and every step of the ad networks' own cycle.
enum class AdAction { FailedShow, RewardReceived, Request, Loaded, FailedLoad, Show, Closed };
enum class AdType { RewardedVideo, Interstitial, Banner };

const char* toString(ProgressionStatus s);
const char* toString(AdAction a);
const char* toString(AdType t);

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void initialize() = 0;
    virtual void designEvent(const std::string& id) = 0;
    virtual void progressionEvent(ProgressionStatus status, const std::string& part1, const std::string& part2,
                                  int score) = 0;
    virtual void adEvent(AdAction action, AdType type, const std::string& network, const std::string& placement) = 0;
    virtual void endSession() = 0;
};

// Appends JSON lines to a file, rotating it once it would pass `maxBytes`.
class JsonLinesAnalytics : public AnalyticsService {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr std::uintmax_t kMaxBytes = 1024 * 1024;

    // An empty folder: Settings::dataDir() at each write (it can change between runs).
    explicit JsonLinesAnalytics(std::filesystem::path dir = {}, std::uintmax_t maxBytes = kMaxBytes);

    void initialize() override;
    void designEvent(const std::string& id) override;
    void progressionEvent(ProgressionStatus status, const std::string& part1, const std::string& part2,
                          int score) override;
    void adEvent(AdAction action, AdType type, const std::string& network, const std::string& placement) override;
    void endSession() override;

    std::filesystem::path file() const;

private:
    void send(nlohmann::ordered_json event);
    std::filesystem::path dir_;
    std::uintmax_t maxBytes_;
    bool warned_ = false;
};

class Analytics {
public:
    // The service events go to (the JSON-lines back end unless replaced).
    static AnalyticsService& service();
    // Replaces the back end (null: back to the default one).
    static void setService(std::unique_ptr<AnalyticsService> s);

    static void initialize();
    static void designEvent(const std::string& id);
    static void progressionEvent(ProgressionStatus status, const std::string& part1, const std::string& part2, int score);
    static void adEvent(AdAction action, AdType type, const std::string& network, const std::string& placement);
    static void endSession();

    // What was sent while the current engine runs, oldest first (the dump's "analytics" section);
    // cleared when an engine starts. Recorded whatever the back end.
    static const std::vector<nlohmann::ordered_json>& sent();
    static void clearSent();
};

}  // namespace eng
