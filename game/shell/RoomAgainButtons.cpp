/*
 * Registers two invokables by name and puts ParentalGate::Ask between each of them and RoomMemory,
 * which does the erasing and reloading. The popup is closed first, then the room is started
 * afresh. The callbacks hold an eng::Ref to the component and check it before touching it.
 */
#include "game/shell/RoomAgainButtons.h"

#include "engine/core/Registry.h"
#include "game/items/ItemMover.h"
#include "game/shell/ParentalGate.h"
#include "game/shell/RoomMemory.h"
#include "game/shell/SettingPopup.h"

void RoomAgainButtons::awake() {
    eng::Ref<RoomAgainButtons> self(this);
    registerInvokable("StartThisRoomAgain", [self] {
        if (RoomAgainButtons* b = self.get()) b->StartThisRoomAgain();
    });
    registerInvokable("StartEveryRoomAgain", [self] {
        if (RoomAgainButtons* b = self.get()) b->StartEveryRoomAgain();
    });
}

void RoomAgainButtons::start() {
    // Only a room of the play world can start again on its own.
    bool inRoom = ItemMover::instance && ItemMover::instance->gameObject().scene() == gameObject().scene();
    if (eng::GameObject* b = thisRoomButton.get()) b->setActive(inRoom);
}

// Does nothing when no SettingPopup sits on the same object.
void RoomAgainButtons::closePopup() {
    if (auto* popup = getComponent<SettingPopup>()) popup->settingPanelClose();
}

void RoomAgainButtons::StartThisRoomAgain() {
    eng::Ref<RoomAgainButtons> self(this);
    ParentalGate::Ask("start this room again", [self] {
        // Only closing the popup needs this component; the RoomMemory call is static and runs even
        // if the component has gone while the gate was asking.
        if (RoomAgainButtons* b = self.get()) b->closePopup();
        RoomMemory::StartThisRoomAgain();
    });
}

void RoomAgainButtons::StartEveryRoomAgain() {
    eng::Ref<RoomAgainButtons> self(this);
    ParentalGate::Ask("start every room again", [self] {
        if (RoomAgainButtons* b = self.get()) b->closePopup();
        RoomMemory::StartEveryRoomAgain();
    });
}

ENG_COMPONENT(RoomAgainButtons, "RoomAgainButtons", [](auto& t) {
    t.field("thisRoomButton", &RoomAgainButtons::thisRoomButton);
});
