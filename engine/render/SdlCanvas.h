#pragma once
// The SDL drawing back end: draws sprites, polygons and texts onto an SDL_Renderer. Sprites are
// rasterised lazily at the pixel size they are drawn at and copied 1:1, so they are crisp at any
// size. A sprite whose size changes from frame to frame (a scale tween) is drawn meanwhile from a
// picture of the next size bucket up (eighth-octave steps, scaled down by at most ~9%) and gets
// its exact picture once its size holds. Pictures unused for a while are dropped. Internal to
// engine/render: only the back end includes SDL.
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <unordered_map>

#include "engine/render/Renderer.h"

namespace eng {

class SdlCanvas final : public DrawContext {
public:
    explicit SdlCanvas(SDL_Renderer* renderer);
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    // Maps the current drawing space to output pixels (top-left origin, y down).
    void setSpace(const Affine& toOutput) { space_ = toOutput; }
    // Starts a frame: drops pictures that have not been drawn for a while.
    void beginFrame();

    void drawSprite(const Sprite& sprite, const Affine& xf, Vec2 localMin, Vec2 localSize, Color tint, bool flipX,
                    bool flipY) override;
    void drawSpriteRegion(const Sprite& sprite, const Affine& xf, Vec2 localMin, Vec2 localSize, Vec2 uv0, Vec2 uv1,
                          Color tint, float localPerPixel) override;
    void drawPolygon(const Vec2* pts, int n, Color c) override;
    void drawTriangles(const Vec2* pts, const Color* colors, int n) override;
    void drawText(const std::string& text, const TextStyle& style, const Affine& xf, Vec2 localMin, Vec2 localSize,
                  Color c) override;

    int texturesCached() const;
    long rasterisations() const { return rasterCount_; }

private:
    struct Raster {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
    };
    struct SpriteRasters {
        bool failed = false;
        bool png = false;
        std::string svgText;
        SDL_Surface* pngNative = nullptr;
        std::map<std::pair<int, int>, Raster> bySize;  // pixel size -> picture
        uint64_t lastFrame = 0;
        std::pair<int, int> lastMissSize{0, 0};  // the last size that had to be made, and when
        uint64_t lastMissFrame = 0;
    };
    struct TextRaster {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        uint64_t lastFrame = 0;
    };

    Raster* raster(const Sprite& s, float outputPixelsPerSpritePixel);
    bool rasterise(const Sprite& s, SpriteRasters& e, int w, int h, Raster& out);
    Raster* rasterOfSize(const Sprite& s, SpriteRasters& e, int w, int h);
    TTF_Font* font(bool bold, int px);
    void texturedQuad(SDL_Texture* tex, int tw, int th, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1,
                      Color tint);
    void solidQuad(const Affine& m, Vec2 a, Vec2 size, Color c);
    void evict();

    SDL_Renderer* r_;
    Affine space_{};
    uint64_t frame_ = 1;
    std::unordered_map<uint64_t, SpriteRasters> sprites_;
    std::unordered_map<std::string, TextRaster> texts_;
    std::map<std::pair<bool, int>, TTF_Font*> fonts_;
    size_t bytes_ = 0;
    long rasterCount_ = 0;
    bool ttfInited_ = false;
    bool fontFailed_ = false;
};

}  // namespace eng
