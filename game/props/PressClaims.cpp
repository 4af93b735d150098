#include "game/props/PressClaims.h"

#include "game/input/CameraController.h"
#include "game/items/ItemMover.h"

// The one place where props touch the shared locks.
void PressClaims::take(bool drag) {
    pan_ = true;
    CameraController::stop = true;
    if (drag) {
        drag_ = true;
        ItemMover::stop = true;
    }
}

void PressClaims::release() {
    if (pan_) CameraController::stop = false;
    if (drag_) ItemMover::stop = false;
    pan_ = drag_ = false;
}
