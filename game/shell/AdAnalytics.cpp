/*
 * Passes ad events on to analytics, working out the ad's type from the placement text.
 */
#include "game/shell/AdAnalytics.h"

eng::AdType AdAnalytics::typeOf(const std::string& placement) {
    auto has = [&](const char* s) { return placement.find(s) != std::string::npos; };
    // Leaving out the first letter matches both "Banner" and "banner".
    if (has("anner")) return eng::AdType::Banner;
    if (has("ewarded")) return eng::AdType::RewardedVideo;
    return eng::AdType::Interstitial;
}

void AdAnalytics::report(AdEvent e, const std::string& network, const std::string& placement) {
    eng::Analytics::adEvent(e, typeOf(placement), network, placement);
}
