/*
 * Carries an operation's name and one whole number from a scene control to the components of its
 * target object. A button click and a tap both end in CallLunch, which offers the call to the
 * target's LunchCallable components. Each control passes in its own warned flag, so a wrongly
 * wired one logs once instead of at every press.
 */
#include "game/lunchbox/LunchCall.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/lunchbox/LunchScenes.h"
#include "game/shell/Loading.h"

bool CallLunch(eng::GameObject* target, const std::string& method, int argument, bool& warned, const std::string& who) {
    bool answered = false;
    // The call stands left of the ||, so later components are asked even after one has answered;
    // the other way round the first answer would cut the loop's work short.
    if (target)
        for (LunchCallable* c : target->getComponents<LunchCallable>()) answered = c->callLunch(method, argument) || answered;
    if (!answered && !warned) {
        warned = true;
        eng::Log::warning(who + ": " + (target ? "nothing on \"" + target->name + "\" answers \"" + method + "\""
                                               : std::string("no target for \"") + method + "\""));
    }
    return answered;
}

void LunchButton::click() {
    CallLunch(target.get(), method, argument, warned_, "LunchButton \"" + gameObject().name + "\"");
}

void LunchButton::onEnable() {
    // bound_ marks the listener as already added, so one press does not run click twice.
    if (bound_) return;
    if (eng::Button* b = getComponent<eng::Button>()) {
        b->onClick.add(this, &LunchButton::click);
        bound_ = b;
    }
}

void LunchButton::onDisable() {
    if (eng::Button* b = bound_.get()) b->onClick.remove(this, &LunchButton::click);
    bound_ = nullptr;
}

void LunchTap::onMouseDown() {
    if (GameManager::Instance().ForUI) return;
    CallLunch(target.get(), method, argument, warned_, "LunchTap \"" + gameObject().name + "\"");
}

namespace lunch {
void OpenThroughLoading(const std::string& sceneName) { LoadingMenuScene::Go(sceneName); }
}  // namespace lunch

ENG_COMPONENT(LunchButton, "LunchButton", [](auto& t) {
    t.field("target", &LunchButton::target);
    t.field("method", &LunchButton::method);
    t.field("argument", &LunchButton::argument);
});
ENG_COMPONENT(LunchTap, "LunchTap", [](auto& t) {
    t.field("target", &LunchTap::target);
    t.field("method", &LunchTap::method);
    t.field("argument", &LunchTap::argument);
});
