#pragma once
// Field registration shared by the renderer and UI types.
#include "engine/core/Registry.h"
#include "engine/render/SortingLayers.h"

namespace eng {

// "sortingLayerName" (a known sorting layer; anything else is a load error) and "sortingOrder".
template <class T>
void registerSortingFields(TypeBuilder<T>& t) {
    t.template property<std::string>(
        "sortingLayerName", [](const T& r) { return r.sortingLayerName; },
        [](T& r, const std::string& v) {
            if (!SortingLayers::known(v))
                throw FieldError("a sorting layer: \"Default\", \"Character_Layer\" or \"Drag_Layer\" (\"" + v +
                                 "\" is unknown)");
            r.sortingLayerName = v;
        });
    t.field("sortingOrder", &T::sortingOrder);
}

// Hands a type's dump entry keys (`T::dumpExtra()`, a JSON object) to the state dump, through the
// registry's per-type dump hook where the registry has one.
template <class Builder, class T>
void addDumpExtra(Builder& t, Json (T::*extra)() const) {
    auto fn = [extra](const T& c, Json& out) { out.update((c.*extra)()); };
    if constexpr (requires { t.dumpExtra(fn); }) t.dumpExtra(fn);
}

}  // namespace eng
