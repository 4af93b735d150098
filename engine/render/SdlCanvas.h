#pragma once
// The SDL drawing back end: draws sprites, polygons and texts onto an SDL_Renderer, the same calls
// whichever renderer it is given: the software renderer on a surface (headless runs, screenshots,
// the window's fallback) or the window's accelerated renderer. Textures live in the renderer they
// were made for, so each rasterised picture is uploaded once.
//
// Sprites are rasterised lazily at the exact pixel size they are drawn at and copied 1:1, so they
// are crisp at any size. A large picture of which a scene's first frame shows only a part (a room's
// wide background) is made in parts: the parts in view before that frame, the others on worker
// threads after it (without threads, Jobs: on the game's thread in slices of the frames); a part that is drawn before its worker has made it is made there and then, so
// the picture never shows a hole. A sprite whose size changes from frame to frame (a scale tween) is drawn
// meanwhile from a picture of the next size bucket up (eighth-octave steps, scaled down by at most
// ~9%) and gets its exact picture once its size holds. Pictures larger than the renderer's largest
// texture are kept in tiles. Pictures unused for a while are dropped.
//
// What keeps a frame cheap on the software renderer: copies are clipped to the view before they
// are handed to SDL (its scaled copies otherwise work on the whole picture), pictures without
// transparency are copied without blending, and the frame's clear is deferred: when the first
// thing drawn is an opaque picture covering the whole view, nothing is cleared under it.
// Internal to engine/render: only the back end includes SDL.
#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Jobs.h"
#include "engine/render/Renderer.h"

namespace eng {

class SdlCanvas final : public DrawContext {
public:
    explicit SdlCanvas(SDL_Renderer* renderer);
    // A renderer still being made: `later` gives it (waiting for it) the first time the canvas needs
    // it, to draw or upload; until then pictures can be planned and made ahead.
    explicit SdlCanvas(std::function<SDL_Renderer*()> later);
    // The renderer it draws with from now on (the one `later` was to give, once made).
    void attach(SDL_Renderer* renderer);
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    // Maps the current drawing space to output pixels (top-left origin, y down).
    void setSpace(const Affine& toOutput) { space_ = toOutput; }
    // Starts a frame of an output of outW x outH pixels with the game view `view` in it: the output
    // outside the view is black and the view is filled with `background` (when `fillView`), both
    // deferred until something is drawn. Drops pictures that have not been drawn for a while.
    void beginFrame(int outW, int outH, SDL_Rect view, SDL_Color background, bool fillView);
    // Ends the frame: does any clear still pending.
    void endFrame();
    // Clips what follows to `r` (output pixels); null: the whole output.
    void setClip(const SDL_Rect* r);

    void drawSprite(const Sprite& sprite, const Affine& xf, Vec2 localMin, Vec2 localSize, Color tint, bool flipX,
                    bool flipY) override;
    void drawSpriteRegion(const Sprite& sprite, const Affine& xf, Vec2 localMin, Vec2 localSize, Vec2 uv0, Vec2 uv1,
                          Color tint, float localPerPixel) override;
    void drawPolygon(const Vec2* pts, int n, Color c) override;
    void drawTriangles(const Vec2* pts, const Color* colors, int n) override;
    void drawText(const std::string& text, const TextStyle& style, const Affine& xf, Vec2 localMin, Vec2 localSize,
                  Color c) override;

    // Rasterises, on several threads, the pictures of sprites that have none yet at the sizes the
    // given draws need: the first frame of a room does not rasterise its pictures one by one.
    struct SpriteUse {
        const Sprite* sprite;
        Affine xf;  // in the current drawing space
        Vec2 localSize;
        Vec2 uv0, uv1;
        float localPerPixel;
        bool firstFrame = true;  // a preload: drawn in the scene's first frame (else later, if ever)
        Vec2 localMin{0, 0};     // with `xf` in place (not only its scale): what of the picture is in view
    };
    void prepare(const std::vector<SpriteUse>& uses);
    // The picture size a draw needs once its size holds (`u.xf` in output pixels). False when it
    // draws nothing.
    bool plannedSize(const SpriteUse& u, int& w, int& h) const;

    // Pictures made ahead of their first draw (a scene that is being loaded): the pictures the
    // given draws (placed in output pixels) need and that are not there yet are rasterised on worker threads while frames go
    // on; stepPreload and finishPreload upload the finished ones on this thread. 0: nothing to do.
    // `firstView`: the output pixels the scene's first frame shows, for uses placed in full; of a
    // large picture partly in it only the parts in it are the first frame's.
    using PreloadId = uint64_t;
    PreloadId startPreload(const std::vector<SpriteUse>& uses, const SDL_Rect* firstView = nullptr);
    // Uploads finished pictures of the batch for about `budgetMs` (at least one when one is
    // ready); true once the whole batch is in.
    bool stepPreload(PreloadId id, double budgetMs);
    // Waits for the batch's workers and uploads everything left.
    void finishPreload(PreloadId id);
    // Makes (working with the workers) and uploads the pictures of the batch that the scene's
    // first frame draws; the rest go on in the background. True when the batch is done.
    bool finishFirstFrame(PreloadId id);
    // Share of the batch uploaded, 0..1 (1 for a batch that is done or unknown).
    float preloadProgress(PreloadId id) const;
    // Forgets the batch (its workers stop after the picture they are on).
    void dropPreload(PreloadId id);

    // Largest side of one texture; larger pictures are tiled. 0: what the renderer allows.
    void setTileLimit(int px);
    int tileLimit() const { return tileLimit_; }

    int texturesCached() const;
    long rasterisations() const { return rasterCount_; }
    // Frames whose clear was left out because an opaque picture covered the view.
    long clearsSkipped() const { return clearsSkipped_; }
    // Parts of pictures made in parts that a frame drew before a worker had made them.
    long partsMadeLate() const { return partsMadeLate_; }

private:
    struct PartWork;
    struct Tile {
        SDL_Texture* tex = nullptr;
        int x = 0, y = 0, w = 0, h = 0;  // inside the picture, from its top-left corner
        bool opaque = false;
        int part = -1;  // a picture made in parts: its part (the texture comes once the part is made)
    };
    struct Picture {
        std::vector<Tile> tiles;
        int w = 0, h = 0;
        bool opaque = false;  // every pixel fully opaque (made in parts: known once all are in)
        std::shared_ptr<PartWork> parts;  // made in parts, some not uploaded yet
        int partsLeft = 0;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
        SDL_Surface* pixels = nullptr;  // software renderer, drawn turned: the picture's own pixels
    };
    struct SpriteRasters {
        bool failed = false;
        bool png = false;
        std::shared_ptr<const std::string> svg;  // shared with preload workers
        SDL_Surface* pngNative = nullptr;
        std::map<std::pair<int, int>, Picture> bySize;  // pixel size -> picture
        uint64_t lastFrame = 0;
        std::pair<int, int> lastMissSize{0, 0};  // the last size that had to be made, and when
        uint64_t lastMissFrame = 0;
    };

    // `stretched`: the exact pixel size of a picture drawn stretched (see stretchedSize), or null.
    Picture* raster(const Sprite& s, float outputPixelsPerSpritePixel, const std::pair<int, int>* stretched = nullptr);
    // The output pixels draws may touch (the clip, if any), and whether the local rectangle
    // (a, size) placed by `m` lies wholly outside `r`.
    SDL_Rect outputClip() const;
    static bool outside(const Affine& m, Vec2 a, Vec2 size, const SDL_Rect& r);
    bool loadSource(const Sprite& s, SpriteRasters& e);
    SDL_Surface* rasteriseSurface(SpriteRasters& e, int w, int h);
    // knownOpaque: 1 or 0 when the caller knows, -1 to look.
    bool upload(SDL_Surface* surf, Picture& out, int knownOpaque = -1);
    Picture* rasterOfSize(const Sprite& s, SpriteRasters& e, int w, int h);
    void freePicture(Picture& p);
    float spriteFactor(const Sprite& sprite, const Affine& m, Vec2 size, Vec2 uv0, Vec2 uv1, float localPerPixel) const;
    // A whole vector picture drawn axis-aligned into a local box of another shape than its own
    // (width and height scaled more than kStretchRatio apart): the pixel size it is drawn at.
    static bool stretchedSize(const Sprite& sprite, const Affine& m, Vec2 size, Vec2 uv0, Vec2 uv1, float localPerPixel,
                              int& w, int& h);
    TTF_Font* font(bool bold, int px);
    void drawPicture(Picture& p, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1, Color tint);
    void copyAxisAligned(Picture& p, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1, SDL_Color c);
    // A picture made in parts: makes (or waits for) and uploads the tile's part now.
    void ensureTile(Picture& p, Tile& t);
    // Uploads the tile's part once it is made (false: not made yet).
    bool uploadPart(Picture& p, Tile& t);
    void copyTurned(const Picture& p, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1, SDL_Color c);
    void copyAsGeometry(const Picture& p, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1, SDL_Color c);
    void keepPixels(const Sprite& s, Picture& p);
    void warp(const Picture& p, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1, SDL_Color c);
    void geometry(SDL_Texture* tex, SDL_Vertex* v, int n, const int* idx, int ni);
    void setTextureState(SDL_Texture* tex, SDL_Color c, bool blend);
    void solidQuad(const Affine& m, Vec2 a, Vec2 size, Color c);
    void flushClear();
    void evict();

    // One picture of a batch. A large one is rasterised in bands of rows by several workers, or,
    // when the first frame shows only some of it, in parts that become textures of their own.
    struct PreloadJob {
        uint64_t uid = 0;
        std::string name, file;
        int w = 0, h = 0;
        std::shared_ptr<const std::string> svg;
        SDL_Surface* surf = nullptr;  // the whole picture, once ready
        std::once_flag surfMade;      // banded: the first band's worker makes `surf`
        std::atomic<int> bandsLeft{1};
        std::atomic<bool> bandFailed{false};
        std::atomic<bool> ready{false};
        bool firstFrame = false;
        bool opaque = false;  // written with surf, read once ready
        bool taken = false;
        std::shared_ptr<PartWork> parts;  // made in parts
        bool attached = false;            // its picture is in the cache, parts still coming
    };
    struct PreloadPiece {
        PreloadJob* job;
        int y0, h;      // rows of the picture; h == job->h: the whole
        int part = -1;  // or this part of a picture made in parts
        bool firstFrame = false;
        int64_t pixels() const;
    };
    struct PreloadBatch {
        std::vector<std::unique_ptr<PreloadJob>> jobs;
        std::vector<PreloadPiece> pieces;
        std::atomic<size_t> next{0};
        std::atomic<bool> cancel{false};
        std::vector<std::thread> workers;
        size_t taken = 0;
        // Takes pieces until none are left (or, with onlyFirstFrame, none of the first frame's:
        // they come first).
        void work(bool onlyFirstFrame = false);
        // Without workers, on the game's thread: takes pieces while they fit the frame's budget
        // (Jobs), each expected to cost what `rate` says per pixel.
        void workSlices(JobRate& rate);
        // Makes piece i, taken by the caller.
        void make(size_t i);
        void join();
        ~PreloadBatch();
    };
    // `threads`: the workers it would have (Jobs may allow none: then a batch made ahead is made in
    // slices of the frames' budgets, in smaller pieces).
    PreloadId makeBatch(const std::vector<SpriteUse>& uses, bool onlyUnseen, int threads, const SDL_Rect* firstView);
    void takePreloaded(PreloadJob& j);
    // A job made in parts: puts its picture in the cache with what is made so far, then uploads
    // parts as they come, for about `budgetMs` (below 0: all that are made; with firstFrameOnly,
    // only those the first frame shows); true once all are in.
    bool takeParts(PreloadJob& j, double budgetMs, uint64_t start, bool firstFrameOnly = false);
    Picture* pictureOf(const PreloadJob& j);
    std::map<PreloadId, std::unique_ptr<PreloadBatch>> preloads_;
    PreloadId nextPreload_ = 1;
    JobRate rasterRate_{2e-5};  // milliseconds per pixel made on the game's thread

    // The renderer, once there is one (see the second constructor).
    SDL_Renderer* r();
    SDL_Renderer* r_ = nullptr;
    std::function<SDL_Renderer*()> later_;
    Affine space_{};
    uint64_t frame_ = 1;
    std::unordered_map<uint64_t, SpriteRasters> sprites_;
    struct TextRaster {
        Picture pic;
        uint64_t lastFrame = 0;
    };
    std::unordered_map<std::string, TextRaster> texts_;
    std::map<std::pair<bool, int>, TTF_Font*> fonts_;
    size_t bytes_ = 0;
    long rasterCount_ = 0;
    long clearsSkipped_ = 0;
    long partsMadeLate_ = 0;
    bool ttfInited_ = false;
    bool fontFailed_ = false;
    int tileLimit_ = 4096;
    int tileAsked_ = 0;  // 0: the renderer's limit
    int rendererLimit_ = 4096;
    bool accelerated_ = false;

    // The frame's clear, until the first draw.
    bool clearPending_ = false;
    bool blackBars_ = false, fillView_ = false;
    int outW_ = 0, outH_ = 0;
    SDL_Rect view_{0, 0, 0, 0};
    SDL_Color background_{0, 0, 0, 255};
    bool clipOn_ = false;
    SDL_Rect clip_{0, 0, 0, 0};
};

}  // namespace eng
