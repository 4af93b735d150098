/*
 * Holds a label's state as plain fields that the UI pass reads anew at each draw, so a change
 * needs no notification to show. Tweens reach the colour through ColorTarget, and the EnumNames
 * table ties alignments to their names.
 */
#pragma once
// A text label drawn with DejaVu Sans (regular or bold) inside its element's rectangle, wrapped at
// the rectangle's width. fontSize is in canvas units.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/tween/Tween.h"

namespace eng {

// The order carries meaning: the drawing code takes the column from value % 3 and the row from
// value / 3, so inserting or reordering entries would misplace text.
enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Component, public ColorTarget {
public:
    std::string text;
    float fontSize = 32;
    Color color{0.196f, 0.196f, 0.196f, 1};
    bool bold = false;
    TextAlignment alignment = TextAlignment::MiddleCenter;

    Color tweenColor() const override { return color; }
    void setTweenColor(Color c) override { color = c; }
    Json dumpExtra() const;
};

template <>
struct EnumNames<TextAlignment> {
    static const std::vector<std::pair<const char*, TextAlignment>>& values() {
        static const std::vector<std::pair<const char*, TextAlignment>> v{
            {"upperLeft", TextAlignment::UpperLeft},     {"upperCenter", TextAlignment::UpperCenter},
            {"upperRight", TextAlignment::UpperRight},   {"middleLeft", TextAlignment::MiddleLeft},
            {"middleCenter", TextAlignment::MiddleCenter}, {"middleRight", TextAlignment::MiddleRight},
            {"lowerLeft", TextAlignment::LowerLeft},     {"lowerCenter", TextAlignment::LowerCenter},
            {"lowerRight", TextAlignment::LowerRight}};
        return v;
    }
};

}  // namespace eng
