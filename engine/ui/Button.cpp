#include "engine/ui/Button.h"

namespace eng {

Json Button::dumpExtra() const { return Json{{"interactable", interactable}}; }

ENG_COMPONENT(Button, "Button", [](auto& t) {
    t.engineType();
    t.field("interactable", &Button::interactable);
});

}  // namespace eng
