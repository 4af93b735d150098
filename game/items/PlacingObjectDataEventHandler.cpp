#include "game/items/PlacingObjectDataEventHandler.h"

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"

namespace {
eng::Animator* animatorOf(const eng::Ref<eng::GameObject>& character) {
    eng::GameObject* g = character.get();
    return g ? g->getComponent<eng::Animator>() : nullptr;
}
}  // namespace

void PlacingObjectDataEventHandler::update() {
    if (transform().childCount() == 0) return;
    eng::Transform* spot = transform().child(0);
    if (spot->childCount() == 0) {
        if (!check) {
            check = true;
            if (eng::Animator* a = animatorOf(character)) a->play("Ideal Position");
        }
        return;
    }
    const std::string& name = spot->child(0)->gameObject().name;
    const char* state = nullptr;
    if (name == "Guitar") state = "PlayGuitar";
    else if (name == "Baja") state = "PlayBaja";
    else return;
    // Requested every frame while the instrument lies there; our animator restarts a state it is
    // asked to play, so a request for the state already playing is let through as a no-op.
    if (eng::Animator* a = animatorOf(character); a && a->currentState() != state) a->play(state);
    check = false;
}

ENG_COMPONENT(PlacingObjectDataEventHandler, "PlacingObjectDataEventHandler",
              [](auto& t) { t.field("character", &PlacingObjectDataEventHandler::character); });
