#pragma once
// A door to another room. Press the closed door: it opens and shows the button that leads on.
// Press the open door: it closes and the button hides. The button clicks, closes the scene's
// curtain and, 2 s later, loads the next room (once, however often it is clicked). While the door
// is open the button stands in its doorway and goes with it as the room pans, so it never lies over
// the toys on the floor (and leaves the screen with the door).
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/input/TouchArea.h"
#include "engine/time/Routine.h"
#include "engine/ui/Button.h"

class DoorScripts : public eng::Component, public eng::TouchTarget {
public:
    eng::Ref<eng::GameObject> openDoor;
    eng::Ref<eng::GameObject> closeDoor;
    eng::Ref<eng::Button> nextButton;
    std::string nextSceneName;
    std::shared_ptr<eng::AudioClip> openingSound, closingSound;

    void OnTouchBegin(eng::Vec3 screenPosition);
    eng::Routine goToNext();

    bool isOpen() const;
    bool leaving() const { return stop; }

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    // The door's shown picture.
    void touchAreas(std::vector<eng::Bounds2D>& out) const override;

private:
    void keepButtonInTheDoorway();
    void openTheDoor();
    void lockTheDoor();
    void GoToNextScene();
    bool stop = false;
};
