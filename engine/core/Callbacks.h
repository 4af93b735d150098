#pragma once
// Handing an engine callback (trigger contact, pointer press) to the components of one object.
#include <vector>

#include "engine/core/GameObject.h"

namespace eng {

// Calls `fn(component)` for every enabled component of `go`, unless the object is destroyed or
// inactive. The components are taken as a snapshot by id first: a callback may add, remove or
// disable components, and one removed or disabled before its turn is skipped. `scratch` is reused
// storage (calls may nest: each call uses only the part it appended).
template <class F>
void callEnabledComponents(GameObject& go, F&& fn, std::vector<ObjectId>& scratch) {
    if (go.destroyRequested() || !go.activeInHierarchy())
        return;
    size_t start = scratch.size();
    for (auto& c : go.components())
        if (c->isActiveAndEnabled())
            scratch.push_back(c->id());
    size_t end = scratch.size();
    for (size_t i = start; i < end; ++i) {
        auto* comp = static_cast<Component*>(ObjectTable::get(scratch[i]));
        if (comp && comp->isActiveAndEnabled())
            fn(*comp);
    }
    scratch.resize(start);
}

}  // namespace eng
