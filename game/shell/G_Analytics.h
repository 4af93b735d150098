#pragma once
// The game's analytics calls: fixes the identifiers and turns each call into the service's events.
#include <string>

class G_Analytics {
public:
    static void initialize();
    static void LogScreen(const std::string& screenName);
    static void LogEvent(const std::string& eventCategory, const std::string& eventName, float value);
    static void LogLevelStart(int levelNo);
    static void LogLevelComplete(int levelNo);
    static void LogLevelFail(int levelNo);
    static void rewardedVideoFailed(const std::string& scene, int value);
    static void rewardGivenToUser(const std::string& scene, int value);
    static void GameOver();

    // "category:name:value", the value in its shortest general form (0 -> "0", 2.5 -> "2.5").
    static std::string EventId(const std::string& eventCategory, const std::string& eventName, float value);
};
