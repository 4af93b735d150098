#include "game/shell/BackPress.h"

#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "game/core/PlayState.h"

namespace {
// The frame whose back-key edge has been answered (per running game, like the other shared values).
PlayValue<long> takenFrame{"BackPress.takenFrame", -1, NotDumped};
bool takenNow() { return takenFrame == eng::Time::frameCount(); }
}  // namespace

bool BackPress::Released() { return eng::Input::backKeyUp() && !takenNow(); }
bool BackPress::Pressed() { return eng::Input::backKeyDown() && !takenNow(); }
void BackPress::Take() { takenFrame = eng::Time::frameCount(); }
