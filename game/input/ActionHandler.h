#pragma once
// Three parameterless actions that TouchController calls on the object it picks. Whatever configures
// the object assigns them; an action left empty is skipped.
#include <functional>

#include "engine/core/Component.h"

class ActionHandler : public eng::Component {
public:
    bool isDragable = false;
    std::function<void()> OnMouseDown;
    std::function<void()> OnMouseDrag;  // every frame while held, if isDragable
    std::function<void()> OnMouseUp;
};
