// Stored settings reach the disk soon after a change, not only at quit; desktop address openers
// that have ended are reaped (and a failed one reported) at the same point of the frame.
#include "engine/core/Engine.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"

namespace eng {
namespace {

class SettingsAutosave final : public EngineSystem {
public:
    void run(FramePhase, float) override {
        Settings::saveSharedIfDue();
        Device::collectOpeners();
    }
};

}  // namespace

ENG_REGISTER_SYSTEM(SettingsAutosave, FramePhase::StoredSettings);

}  // namespace eng
