#pragma once
// A picture on a canvas: a sprite stretched over the element's rectangle (or nine-sliced), tinted
// by its colour; without a sprite, a rectangle of its colour. The fill amount (0..1, clamped when
// set) shows the left part of it: horizontal fill from the left, as progress bars need.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tween.h"

namespace eng {

enum class ImageType { Simple, Sliced };

class Image : public Component, public ColorTarget, public FillTarget {
public:
    std::shared_ptr<Sprite> sprite;
    Color color{1, 1, 1, 1};
    // Whether the element takes pointer input (and hides what is behind it from the pointer).
    bool raycastTarget = true;
    ImageType type = ImageType::Simple;

    float fillAmount() const { return fill_; }
    void setFillAmount(float f) { fill_ = clamp01(f); }

    Color tweenColor() const override { return color; }
    void setTweenColor(Color c) override { color = c; }
    float tweenFill() const override { return fill_; }
    void setTweenFill(float f) override { setFillAmount(f); }

    Json dumpExtra() const;

private:
    float fill_ = 1.f;
};

template <>
struct EnumNames<ImageType> {
    static const std::vector<std::pair<const char*, ImageType>>& values() {
        static const std::vector<std::pair<const char*, ImageType>> v{{"simple", ImageType::Simple},
                                                                      {"sliced", ImageType::Sliced}};
        return v;
    }
};

}  // namespace eng
