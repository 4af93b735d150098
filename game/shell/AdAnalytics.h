#pragma once
// Every event of the ad networks as an analytics ad event: the network's name and the placement
// (a slot, a unit kind or a placement id); the ad's type follows from the placement.
#include <string>

#include "engine/services/Analytics.h"

using AdEvent = eng::AdAction;

class AdAnalytics {
public:
    static void report(AdEvent e, const std::string& network, const std::string& placement);
    static eng::AdType typeOf(const std::string& placement);
};
