#pragma once
// A sprite: a picture from content/sprites/NAME.svg (or .png) with a size in world units (its
// pixel size / pixels-per-unit) and a pivot (0..1 in each axis, from the lower-left corner).
// Defaults: 100 pixels per unit, pivot at the centre; content/sprites/NAME.json may override
// {"pixelsPerUnit": 100, "pivot": [0.5, 0.5], "border": [l, b, r, t]}.
//
// The pixel size of an SVG is its width and height attributes (or its viewBox). The picture is
// rasterised by the renderer only at the sizes it is actually drawn at, so a sprite drawn larger
// than its pixel size stays crisp.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace eng {

class Sprite {
public:
    static constexpr const char* kAssetKind = "sprite";

    std::string name() const { return name_; }
    const std::string& file() const { return file_; }  // full path; empty for generated sprites
    int pixelWidth() const { return pw_; }
    int pixelHeight() const { return ph_; }
    float pixelsPerUnit() const { return ppu_; }
    Vec2 pivot() const { return pivot_; }
    // Size in world units.
    Vec2 size() const { return {float(pw_) / ppu_, float(ph_) / ppu_}; }
    // Slicing border in pixels (left, bottom, right, top).
    const float* border() const { return border_; }
    // A generated solid-colour sprite (white by default; colour it with the renderer).
    bool solid() const { return solid_; }
    Color solidColor() const { return solidColor_; }
    // Identity for the renderer's caches of rasterised pictures; a copy gets its own.
    uint64_t uid() const { return uid_.value; }

    static std::shared_ptr<Sprite> makeSolid(const std::string& name, int pw, int ph, float ppu = 100.f, Color c = {});
    static std::shared_ptr<Sprite> make(const std::string& name, const std::string& file, int pw, int ph, float ppu, Vec2 pivot);
    void setBorder(float l, float b, float r, float t) { border_[0] = l; border_[1] = b; border_[2] = r; border_[3] = t; }
    void setPivot(Vec2 p) { pivot_ = p; }

    // The asset loader of kind "sprite": content/sprites/NAME.svg or NAME.png, with the optional
    // sidecar NAME.json. Null with an error naming the sprite and the files tried or the bad field.
    static std::shared_ptr<Sprite> load(const std::string& name, std::string& error);
    // Pixel size of an SVG document from its root element (width/height, else viewBox). False when
    // the document gives neither in absolute units.
    static bool svgPixelSize(const std::string& svgText, int& w, int& h);
    // Where the root element's start tag of an SVG document is: `begin` at its "<svg", `end` at
    // its closing '>' (on the '/' of a self-closed "<svg .../>"). False when there is none.
    static bool svgRootTag(const std::string& svgText, size_t& begin, size_t& end);
    // The first attribute `name` at or after `from` in the element text `tag` ("<svg a='1' b=\"2\">"):
    // `at` on its name, its value in [valueBegin, valueEnd) (valueEnd on the closing quote). False
    // when there is none (or its value is not closed).
    static bool svgAttribute(const std::string& tag, const std::string& name, size_t from, size_t& at, size_t& valueBegin,
                             size_t& valueEnd);

private:
    struct Uid {
        uint64_t value;
        Uid();
        Uid(const Uid&);
        Uid& operator=(const Uid&);
    };
    std::string name_, file_;
    int pw_ = 1, ph_ = 1;
    float ppu_ = 100.f;
    Vec2 pivot_{0.5f, 0.5f};
    float border_[4] = {0, 0, 0, 0};
    bool solid_ = false;
    Color solidColor_{};
    Uid uid_;
};

}  // namespace eng
