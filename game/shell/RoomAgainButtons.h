#pragma once
// The settings popup's two fresh starts, for grown-ups: "start this room again" and "start every
// room again". Each asks the grown-ups' gate first; once it is passed the popup closes and the
// room (or every room) starts as authored. The buttons reach them by name (ButtonActions'
// "StartThisRoomAgain" and "StartEveryRoomAgain"); outside a room of the play world the first one
// is hidden.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class RoomAgainButtons : public eng::Component {
public:
    eng::Ref<eng::GameObject> thisRoomButton;

    void awake() override;
    void start() override;

    void StartThisRoomAgain();
    void StartEveryRoomAgain();

private:
    void closePopup();
};
