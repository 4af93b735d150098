#include "game/shell/BackPress.h"

#include "engine/input/Input.h"
#include "game/core/PlayState.h"
#include "game/shell/MobAdsNetwork.h"
#include "game/shell/SceneFlow.h"

namespace {
// The number of the press that has been answered (per running game, like the other shared values).
PlayValue<uint64_t> takenPress{"BackPress.takenPress", 0, NotDumped};

bool unanswered() {
    if (eng::Input::backKeyPresses() == takenPress) return false;
    MobAdsNetwork* ads = MobAdsNetwork::instance.get();
    if (SceneFlow::Leaving() || (ads && ads->adOpen())) {
        // Spent for good: the key still held once the advert has closed (or the load failed)
        // does not become anyone's press.
        BackPress::Take();
        return false;
    }
    return true;
}
}  // namespace

bool BackPress::Released() { return eng::Input::backKeyUp() && unanswered(); }
bool BackPress::Pressed() { return eng::Input::backKeyDown() && unanswered(); }
bool BackPress::Held() { return eng::Input::backKey() && unanswered(); }
void BackPress::Take() { takenPress = eng::Input::backKeyPresses(); }
