/*
 * Gives scene data its access to the interactable flag and puts the same flag into dumps.
 */
#include "engine/ui/Button.h"
#include "engine/render/RendererFields.h"

namespace eng {

Json Button::dumpExtra() const { return Json{{"interactable", interactable}}; }

ENG_COMPONENT(Button, "Button", [](auto& t) {
    t.engineType();
    addDumpExtra(t, &Button::dumpExtra);
    t.field("interactable", &Button::interactable);
});

}  // namespace eng
