#pragma once
// A button: pressing it and releasing over it raises onClick (when interactable). Click handlers
// are bound by code, each to an owner, and die with it:
//
//   button->onClick.add(this, &SettingsPanel::open);
//
// While pressed it is drawn at 0.95 of its size; when not interactable it and its children are
// drawn greyed. The button's rectangle takes pointer input even without an image.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Registry.h"

namespace eng {

class Button : public Component {
public:
    bool interactable = true;
    Event<> onClick;

    // Held down by the pointer right now (and the pointer is still over it).
    bool pressed() const;
    Json dumpExtra() const;
};

}  // namespace eng
