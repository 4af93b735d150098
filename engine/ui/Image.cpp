/*
 * Connects the image's state to scene data and dumps.
 */
#include "engine/ui/Image.h"
#include "engine/render/RendererFields.h"

namespace eng {

Json Image::dumpExtra() const {
    // An image without a sprite dumps null here, as there is no name to read.
    return Json{{"sprite", sprite ? Json(sprite->name()) : Json(nullptr)},
                {"color", Json::array({color.r, color.g, color.b, color.a})},
                {"fillAmount", fill_}};
}

ENG_COMPONENT(Image, "Image", [](auto& t) {
    t.engineType();
    addDumpExtra(t, &Image::dumpExtra);
    t.field("sprite", &Image::sprite);
    t.field("color", &Image::color);
    // Goes through the setter, so loaded values are clamped too: 1.5 in data becomes 1.
    t.template property<float>(
        "fillAmount", [](const Image& i) { return i.fillAmount(); }, [](Image& i, const float& f) { i.setFillAmount(f); });
    t.field("raycastTarget", &Image::raycastTarget);
    t.field("imageType", &Image::type);  // "type" names the component in scene files
});

}  // namespace eng
