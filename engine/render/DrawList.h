#pragma once
// One frame's draws, recorded in output pixels, with a fingerprint of everything they show. The
// window compares a frame's fingerprint with the last drawn one's and draws nothing new when they
// match: whatever changed a renderer, a transform, the camera, a user-interface element or a
// particle (by a setter, a tween, an animation or a plain field write) changes what the frame would
// draw, and so the fingerprint. Internal to engine/render.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

class SdlCanvas;

class DrawList final : public DrawContext {
public:
    // Maps the current drawing space to output pixels (top-left origin, y down).
    void setSpace(const Affine& toOutput) { space_ = toOutput; }
    void clear();
    // Folds a value the frame depends on besides its draws (output size, background) into the fingerprint.
    void note(const void* data, size_t bytes);
    uint64_t fingerprint() const { return hash_; }
    size_t size() const { return cmds_.size(); }

    // Draws everything recorded onto `canvas`, rasterising new pictures together first.
    void replay(SdlCanvas& canvas) const;

    void drawSprite(const Sprite& sprite, const Affine& xf, Vec2 localMin, Vec2 localSize, Color tint, bool flipX,
                    bool flipY) override;
    void drawSpriteRegion(const Sprite& sprite, const Affine& xf, Vec2 localMin, Vec2 localSize, Vec2 uv0, Vec2 uv1,
                          Color tint, float localPerPixel) override;
    void drawPolygon(const Vec2* pts, int n, Color c) override;
    void drawTriangles(const Vec2* pts, const Color* colors, int n) override;
    void drawText(const std::string& text, const TextStyle& style, const Affine& xf, Vec2 localMin, Vec2 localSize,
                  Color c) override;

private:
    enum class Kind : uint8_t { Sprite, Polygon, Triangles, Text };
    struct Cmd {
        Kind kind;
        const Sprite* sprite = nullptr;  // lives through the frame: the scene owns it
        Affine m{};
        Vec2 a{}, size{}, uv0{}, uv1{};
        Color tint{};
        float localPerPixel = 0;
        uint32_t first = 0, count = 0;  // points (and colours) of polygons and triangles; index of a text
        TextStyle style{};
    };
    void mix(const void* data, size_t bytes);

    Affine space_{};
    std::vector<Cmd> cmds_;
    std::vector<Vec2> pts_;
    std::vector<Color> colors_;
    std::vector<std::string> texts_;
    uint64_t hash_ = 1469598103934665603ull;
};

}  // namespace eng
