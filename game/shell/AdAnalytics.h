#pragma once
// Every event of the ad networks as an analytics ad event: network name and placement (a slot, a
// unit kind or a placement id) as the analytics reports show them.
#include <string>

enum class AdEvent { Requested, Loaded, Failed, Shown, Closed, Rewarded };

class AdAnalytics {
public:
    static void report(AdEvent e, const std::string& network, const std::string& placement);
    static const char* name(AdEvent e);
};
