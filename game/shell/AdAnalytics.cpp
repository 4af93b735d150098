#include "game/shell/AdAnalytics.h"

#include "engine/core/Log.h"

const char* AdAnalytics::name(AdEvent e) {
    switch (e) {
    case AdEvent::Requested: return "request";
    case AdEvent::Loaded: return "loaded";
    case AdEvent::Failed: return "failedShow";
    case AdEvent::Shown: return "show";
    case AdEvent::Closed: return "closed";
    case AdEvent::Rewarded: return "rewardReceived";
    }
    return "";
}

void AdAnalytics::report(AdEvent e, const std::string& network, const std::string& placement) {
    eng::Log::debug(std::string("Ad event ") + name(e) + " " + network + " " + placement);
}
