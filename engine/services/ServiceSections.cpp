// The services' sections of the state dump, registered once the first engine starts.
#include "engine/core/Engine.h"
#include "engine/scene/StateDump.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"

namespace eng {
namespace {

class ServiceSections final : public EngineSystem {
public:
    ServiceSections() {
        static const bool registered = [] {
            StateDump::registerSection("settings", [] { return Settings::shared().toJson(); });
            StateDump::registerSection("device", [] { return Device::toJson(); });
            return true;
        }();
        (void)registered;
    }
};

}  // namespace

ENG_REGISTER_SYSTEM(ServiceSections);

}  // namespace eng
