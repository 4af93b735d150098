// Stored settings reach the disk soon after a change, not only at quit.
#include "engine/core/Engine.h"
#include "engine/services/Settings.h"

namespace eng {
namespace {

class SettingsAutosave final : public EngineSystem {
public:
    void run(FramePhase, float) override { Settings::saveSharedIfDue(); }
};

}  // namespace

ENG_REGISTER_SYSTEM(SettingsAutosave, FramePhase::StoredSettings);

}  // namespace eng
