/*
 * Turns the game's calls into analytics events. Screens and plain events go out as design events
 * whose parts are joined by colons, while each level call sends two: a progression event and a
 * design event built through LogEvent and EventId. Ad results go out as rewarded-video events.
 */
#include "game/shell/G_Analytics.h"

#include <cstdio>

#include "engine/services/Analytics.h"

using eng::Analytics;
using eng::ProgressionStatus;

std::string G_Analytics::EventId(const std::string& eventCategory, const std::string& eventName, float value) {
    char buf[32];
    // %g keeps six significant digits, so 1234567 becomes "1.23457e+06"; the 32-character buffer
    // is ample for that.
    std::snprintf(buf, sizeof buf, "%g", double(value));
    return eventCategory + ":" + eventName + ":" + buf;
}

void G_Analytics::initialize() { Analytics::initialize(); }

void G_Analytics::LogScreen(const std::string& screenName) { Analytics::designEvent("screenName:" + screenName); }

void G_Analytics::LogEvent(const std::string& eventCategory, const std::string& eventName, float value) {
    Analytics::designEvent(EventId(eventCategory, eventName, value));
}

void G_Analytics::LogLevelStart(int levelNo) {
    Analytics::progressionEvent(ProgressionStatus::Start, "GamePlay", "Level", levelNo);
    // Level 3 is also sent as "GamePlay:LevelMode:3".
    LogEvent("GamePlay", "LevelMode", float(levelNo));
}

void G_Analytics::LogLevelComplete(int levelNo) {
    Analytics::progressionEvent(ProgressionStatus::Complete, "GamePlay", "Level", levelNo);
    LogEvent("LevelComplete", "levelNumber", float(levelNo));
}

void G_Analytics::LogLevelFail(int levelNo) {
    Analytics::progressionEvent(ProgressionStatus::Fail, "GamePlay", "Level", levelNo);
    LogEvent("LevelFail", "levelNumber", float(levelNo));
}

void G_Analytics::rewardedVideoFailed(const std::string& scene, int value) {
    Analytics::adEvent(eng::AdAction::FailedShow, eng::AdType::RewardedVideo, scene, std::to_string(value));
}

void G_Analytics::rewardGivenToUser(const std::string& scene, int value) {
    Analytics::adEvent(eng::AdAction::RewardReceived, eng::AdType::RewardedVideo, scene, std::to_string(value));
}

void G_Analytics::GameOver() { Analytics::endSession(); }
