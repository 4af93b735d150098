/*
 * Gives a component one logging method per listed name: awake() registers the names already in the
 * list, and listen() adds later ones, both through registerName().
 */
#include "engine/anim/AnimationEventLogger.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace eng {

void AnimationEventLogger::registerName(const std::string& function) {
    if (function.empty()) {
        Log::warning("AnimationEventLogger on \"" + gameObject().name + "\": an empty name in \"functions\" is ignored");
        return;
    }
    // The closure holds a Ref instead of a raw this, and logs only while the Ref still finds the
    // component.
    Ref<AnimationEventLogger> self(this);
    registerInvokable(function, [self, function] {
        if (AnimationEventLogger* me = self.get())
            Log::debug("animation event " + function + " on " + me->gameObject().name);
    });
}

void AnimationEventLogger::listen(const std::string& function) {
    // A duplicate name is listed once but registered again.
    if (std::find(functions.begin(), functions.end(), function) == functions.end()) functions.push_back(function);
    registerName(function);
}

void AnimationEventLogger::awake() {
    for (const std::string& f : functions) registerName(f);
}

ENG_COMPONENT(AnimationEventLogger, "AnimationEventLogger", [](auto& t) {
    t.field("functions", &AnimationEventLogger::functions);
});

}  // namespace eng
