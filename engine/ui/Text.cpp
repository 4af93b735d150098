/*
 * Lets scene data set the label's fields and dumps its string; the UI pass reads the same fields
 * when it draws.
 */
#include "engine/ui/Text.h"
#include "engine/render/RendererFields.h"

namespace eng {

Json Text::dumpExtra() const { return Json{{"text", text}}; }

ENG_COMPONENT(Text, "Text", [](auto& t) {
    t.engineType();
    addDumpExtra(t, &Text::dumpExtra);
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize);
    t.field("color", &Text::color);
    t.field("bold", &Text::bold);
    t.field("alignment", &Text::alignment);
});

}  // namespace eng
