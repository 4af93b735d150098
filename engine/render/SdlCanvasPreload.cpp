// Pictures made ahead of their first draw: a batch of the pictures a scene will draw, planned at
// the sizes they will be drawn at, rasterised by workers (large ones in bands of rows, or in parts
// when the first frame shows only some of them) and uploaded on the game's thread a few at a time,
// or the first frame's first.
#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/SdlCanvasInternal.h"
#include "engine/render/SvgRegion.h"
#include "engine/render/SvgSized.h"

namespace eng {

using canvas_internal::endsWith;
using canvas_internal::isAxisAligned;
using canvas_internal::surfaceOpaque;

namespace {
// Workers that rasterise pictures beside the game's thread: one core is left to the game (a
// loading screen keeps running meanwhile); a frame that waits for them works with them.
int rasterWorkers() {
    static const int n = std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 7);
    return n;
}
constexpr int64_t kBandPixels = 512 * 1024;  // a larger picture is rasterised in bands of about this many pixels
constexpr int kMaxBands = 16;
constexpr int64_t kPartedPixels = 2 * kBandPixels;  // a larger picture partly in view is made in parts
constexpr int kPartSide = 512;                       // of at most this many pixels a side
// Made on the game's thread in slices of the frames (no workers): bands of about this many pixels.
constexpr int64_t kSliceBandPixels = 128 * 1024;
constexpr int kMaxSliceBands = 256;

// A picture made on a worker, put in the pixel format the back end copies as it is, and whether
// it is opaque: the game's thread then only uploads it.
SDL_Surface* finished(SDL_Surface* surf, bool& opaque) {
    if (!surf) return nullptr;
    if (surf->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surf);
        surf = conv;
        if (!surf) return nullptr;
    }
    opaque = surfaceOpaque(surf);
    return surf;
}

// Whether pixels `r` of a W x H picture, placed as `u` places it, meet the output rectangle `view`.
// A turned placement counts as meeting it.
bool partInView(const SdlCanvas::SpriteUse& u, int W, int H, const SDL_Rect& r, const SDL_Rect& view) {
    if (!isAxisAligned(u.xf)) return true;
    const float du = u.uv1.x - u.uv0.x, dv = u.uv1.y - u.uv0.y;
    if (du == 0 || dv == 0) return false;
    auto placed = [&](int x, int y) {
        float pu = float(x) / float(W), pv = 1.f - float(y) / float(H);
        return u.xf.apply({u.localMin.x + (pu - u.uv0.x) / du * u.localSize.x,
                           u.localMin.y + (pv - u.uv0.y) / dv * u.localSize.y, 0});
    };
    Vec3 a = placed(r.x, r.y), b = placed(r.x + r.w, r.y + r.h);
    // A pixel of slack on every side: the copy rounds its edges.
    return std::max(a.x, b.x) > float(view.x - 1) && std::min(a.x, b.x) < float(view.x + view.w + 1) &&
           std::max(a.y, b.y) > float(view.y - 1) && std::min(a.y, b.y) < float(view.y + view.h + 1);
}
}  // namespace

void SdlCanvas::PartWork::make(int i) {
    Part& q = parts[size_t(i)];
    std::call_once(layoutRead, [this] { layout = std::make_unique<svg::Layout>(*svg); });
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, q.r.w, q.r.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s && !svg::drawPartInto(*svg, w, h, q.r, s, 0, 0, layout.get())) {
        SDL_FreeSurface(s);
        s = nullptr;
    }
    q.opaque = s && surfaceOpaque(s);
    q.surf = s;
    --left;
    q.state.store(kDone, std::memory_order_release);
}

void SdlCanvas::PartWork::get(int i) {
    if (claim(i)) {
        make(i);
        return;
    }
    while (!done(i)) std::this_thread::yield();
}

SdlCanvas::PartWork::~PartWork() {
    for (int i = 0; i < count; ++i)
        if (parts[size_t(i)].surf) SDL_FreeSurface(parts[size_t(i)].surf);
}

void SdlCanvas::prepare(const std::vector<SpriteUse>& uses) {
    // Sizes of pictures already shown take their own course (a size that changes uses buckets);
    // what lies wholly outside the output is not drawn at all.
    const SDL_Rect out = outputClip();
    std::vector<SpriteUse> shown;
    shown.reserve(uses.size());
    for (const SpriteUse& u : uses)
        if (!outside(u.xf, u.localMin, u.localSize, out)) shown.push_back(u);
    if (PreloadId id = makeBatch(shown, true, rasterWorkers(), nullptr)) finishPreload(id);
}

int64_t SdlCanvas::PreloadPiece::pixels() const {
    if (part >= 0) {
        const SDL_Rect& r = job->parts->parts[size_t(part)].r;
        return int64_t(r.w) * r.h;
    }
    return int64_t(job->w) * h;
}

void SdlCanvas::PreloadBatch::work(bool onlyFirstFrame) {
    for (;;) {
        size_t i = next.load();
        if (cancel || i >= pieces.size() || (onlyFirstFrame && !pieces[i].firstFrame)) return;
        if (!next.compare_exchange_weak(i, i + 1)) continue;
        make(i);
    }
}

void SdlCanvas::PreloadBatch::workSlices(JobRate& rate) {
    for (;;) {
        size_t i = next.load();
        if (cancel || i >= pieces.size()) return;
        const double px = double(pieces[i].pixels());
        const double expected = rate.expectMs(px);
        if (!Jobs::mayStart(expected)) return;
        next = i + 1;
        const double t0 = Jobs::nowMs();
        make(i);
        const double ms = Jobs::nowMs() - t0;
        rate.add(px, ms);
        Jobs::spent(ms, expected);
    }
}

void SdlCanvas::PreloadBatch::make(size_t i) {
    const PreloadPiece& piece = pieces[i];
    PreloadJob& j = *piece.job;
    if (piece.part >= 0) {
        if (j.parts->claim(piece.part)) j.parts->make(piece.part);  // else a frame needed it first
        return;
    }
    if (piece.h == j.h) {
        j.surf = finished(svg::loadSvg(*j.svg, j.w, j.h), j.opaque);
        j.ready = true;
        return;
    }
    if (!j.bandFailed) {
        // The whole picture's pixels are made by the first band's worker, not by the game's thread.
        std::call_once(j.surfMade, [&j] { j.surf = SDL_CreateRGBSurfaceWithFormat(0, j.w, j.h, 32, SDL_PIXELFORMAT_ARGB8888); });
        if (!j.surf || !svg::drawPartInto(*j.svg, j.w, j.h, {0, piece.y0, j.w, piece.h}, j.surf, 0, piece.y0)) j.bandFailed = true;
    }
    if (--j.bandsLeft == 0) {  // the last band: the picture is whole, or made whole here
        if (j.bandFailed) {
            if (j.surf) SDL_FreeSurface(j.surf);
            j.surf = svg::loadSvg(*j.svg, j.w, j.h);
        }
        j.surf = finished(j.surf, j.opaque);
        j.ready = true;
    }
}

void SdlCanvas::PreloadBatch::join() {
    for (auto& t : workers)
        if (t.joinable()) t.join();
    workers.clear();
}

SdlCanvas::PreloadBatch::~PreloadBatch() {
    cancel = true;
    join();
    for (auto& j : jobs)
        if (j->surf) SDL_FreeSurface(j->surf);
}

SdlCanvas::PreloadId SdlCanvas::startPreload(const std::vector<SpriteUse>& uses, const SDL_Rect* firstView) {
    return makeBatch(uses, false, rasterWorkers(), firstView);
}

SdlCanvas::PreloadId SdlCanvas::makeBatch(const std::vector<SpriteUse>& uses, bool onlyUnseen, int threads,
                                          const SDL_Rect* firstView) {
    auto batch = std::make_unique<PreloadBatch>();
    // Without workers a batch made ahead is made in slices of the frames on the game's thread: in
    // smaller pieces. One made for a draw now is made at once: whole pictures, bands would only
    // add to the work.
    const int workers = Jobs::workers(threads);
    const bool sliced = workers == 0 && !onlyUnseen;
    const int64_t bandPixels = workers > 0 ? kBandPixels : sliced ? kSliceBandPixels : INT64_MAX;
    const int maxBands = sliced ? kMaxSliceBands : kMaxBands;
    std::vector<std::vector<const SpriteUse*>> shownBy;  // per job: its uses in the first frame
    for (const SpriteUse& u : uses) {
        const Sprite& s = *u.sprite;
        if (s.solid() || s.file().empty() || endsWith(s.file(), ".png")) continue;
        int w, h;
        if (!plannedSize(u, w, h)) continue;
        auto& e = sprites_[s.uid()];
        if (e.failed || e.bySize.count({w, h}) || (onlyUnseen && !e.bySize.empty())) continue;
        size_t k = 0;
        while (k < batch->jobs.size() && !(batch->jobs[k]->uid == s.uid() && batch->jobs[k]->w == w && batch->jobs[k]->h == h)) ++k;
        if (k == batch->jobs.size()) {
            e.png = false;
            if (!loadSource(s, e)) continue;  // drawing it reports the error
            auto j = std::make_unique<PreloadJob>();
            j->uid = s.uid();
            j->name = s.name();
            j->file = s.file();
            j->w = w;
            j->h = h;
            j->svg = e.svg;
            batch->jobs.push_back(std::move(j));
            shownBy.emplace_back();
        }
        // A picture drawn more than once belongs to the first frame when any of its draws does;
        // a draw wholly outside the first view (a bar slid off the screen) does not.
        if (u.firstFrame && (!firstView || !outside(u.xf, u.localMin, u.localSize, *firstView))) {
            batch->jobs[k]->firstFrame = true;
            shownBy[k].push_back(&u);
        }
    }
    if (batch->jobs.empty()) return 0;
    for (size_t k = 0; k < batch->jobs.size(); ++k) {
        PreloadJob& j = *batch->jobs[k];
        const int64_t px = int64_t(j.w) * j.h;
        // A large picture of which the first frame shows only some is made in parts: the parts in
        // view first, the others after that frame.
        if (firstView && j.firstFrame && px > kPartedPixels) {
            const int cols = (j.w + kPartSide - 1) / kPartSide, rows = (j.h + kPartSide - 1) / kPartSide;
            auto work = std::make_shared<PartWork>();
            work->name = j.name;
            work->file = j.file;
            work->svg = j.svg;
            work->w = j.w;
            work->h = j.h;
            work->count = cols * rows;
            work->parts = std::make_unique<PartWork::Part[]>(size_t(work->count));
            work->left = work->count;
            int shown = 0;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    PartWork::Part& q = work->parts[size_t(r * cols + c)];
                    int x0 = int(int64_t(j.w) * c / cols), x1 = int(int64_t(j.w) * (c + 1) / cols);
                    int y0 = int(int64_t(j.h) * r / rows), y1 = int(int64_t(j.h) * (r + 1) / rows);
                    q.r = {x0, y0, x1 - x0, y1 - y0};
                    for (const SpriteUse* u : shownBy[k]) q.firstFrame = q.firstFrame || partInView(*u, j.w, j.h, q.r, *firstView);
                    shown += q.firstFrame;
                }
            if (shown < work->count && !svg::svgSized(*j.svg, j.w, j.h, &work->parts[0].r).empty()) {
                j.parts = work;
                for (int i = 0; i < work->count; ++i) batch->pieces.push_back({&j, 0, 0, i, work->parts[size_t(i)].firstFrame});
                continue;
            }
        }
        // Else large pictures go in bands that several workers share, the largest pieces first, so
        // that one background does not keep the whole batch waiting on one thread.
        int bands = int(std::clamp<int64_t>(px / bandPixels + (px % bandPixels != 0), 1, std::min(maxBands, j.h)));
        j.bandsLeft = bands;
        for (int b = 0; b < bands; ++b) {
            int y0 = int(int64_t(j.h) * b / bands), y1 = int(int64_t(j.h) * (b + 1) / bands);
            batch->pieces.push_back({&j, y0, bands == 1 ? j.h : y1 - y0, -1, j.firstFrame});
        }
    }
    std::stable_sort(batch->pieces.begin(), batch->pieces.end(), [&](const PreloadPiece& a, const PreloadPiece& b) {
        if (a.firstFrame != b.firstFrame) return a.firstFrame;
        return a.pixels() > b.pixels();
    });
    PreloadBatch* b = batch.get();
    int n = int(std::min<size_t>(b->pieces.size(), size_t(workers)));
    // A thread SDL did not make frees SDL's state for it itself (the error text a picture that
    // cannot be read leaves), or it outlives the thread.
    for (int i = 0; i < n; ++i)
        b->workers.emplace_back([b] {
            b->work();
            SDL_TLSCleanup();
        });
    PreloadId id = nextPreload_++;
    preloads_.emplace(id, std::move(batch));
    return id;
}

void SdlCanvas::takePreloaded(PreloadJob& j) {
    j.taken = true;
    SDL_Surface* surf = j.surf;
    j.surf = nullptr;
    auto it = sprites_.find(j.uid);
    if (it == sprites_.end()) {
        if (surf) SDL_FreeSurface(surf);
        return;
    }
    SpriteRasters& e = it->second;
    if (e.failed || e.bySize.count({j.w, j.h})) {  // drawn meanwhile, or known to fail
        if (surf) SDL_FreeSurface(surf);
        return;
    }
    Picture p;
    bool ok = surf && upload(surf, p, j.opaque ? 1 : 0);
    if (surf) SDL_FreeSurface(surf);
    if (!ok) {
        e.failed = true;
        // A worker's SDL error is the worker's: what is wrong with the document is said here.
        std::string why = j.svg ? svg::unreadable(*j.svg) : std::string();
        Log::error("sprite \"" + j.name + "\": " + j.file + " cannot be drawn: " + (why.empty() ? SDL_GetError() : why));
        return;
    }
    ++rasterCount_;
    p.lastFrame = frame_;
    e.lastFrame = frame_;
    bytes_ += p.bytes;
    e.bySize.emplace(std::make_pair(j.w, j.h), std::move(p));
}

SdlCanvas::Picture* SdlCanvas::pictureOf(const PreloadJob& j) {
    auto it = sprites_.find(j.uid);
    if (it == sprites_.end()) return nullptr;
    auto r = it->second.bySize.find({j.w, j.h});
    return r != it->second.bySize.end() && r->second.parts == j.parts ? &r->second : nullptr;
}

bool SdlCanvas::takeParts(PreloadJob& j, double budgetMs, uint64_t start, bool firstFrameOnly) {
    if (!j.attached) {
        j.attached = true;
        auto it = sprites_.find(j.uid);
        if (it == sprites_.end() || it->second.failed || it->second.bySize.count({j.w, j.h})) {
            j.taken = true;  // dropped, known to fail, or drawn meanwhile
            return true;
        }
        Picture p;
        p.w = j.w;
        p.h = j.h;
        p.parts = j.parts;
        p.partsLeft = j.parts->count;
        for (int i = 0; i < j.parts->count; ++i) {
            const SDL_Rect& r = j.parts->parts[size_t(i)].r;
            p.tiles.push_back({nullptr, r.x, r.y, r.w, r.h, false, i});
        }
        p.bytes = size_t(p.w) * size_t(p.h) * 4;
        p.lastFrame = frame_;
        ++rasterCount_;
        bytes_ += p.bytes;
        it->second.lastFrame = frame_;
        it->second.bySize.emplace(std::make_pair(j.w, j.h), std::move(p));
    }
    Picture* p = pictureOf(j);
    const double perMs = double(SDL_GetPerformanceFrequency()) / 1000.0;
    bool tookOne = false;
    for (size_t i = 0; p && p->parts && i < p->tiles.size(); ++i) {
        Tile& t = p->tiles[i];
        if (t.tex || t.part < 0 || (firstFrameOnly && !j.parts->parts[size_t(t.part)].firstFrame)) continue;
        if (budgetMs >= 0 && tookOne && double(SDL_GetPerformanceCounter() - start) / perMs >= budgetMs) return false;
        tookOne = uploadPart(*p, t) || tookOne;
    }
    if (p && p->parts) return false;  // parts still coming
    j.taken = true;  // whole, or no longer in the cache
    return true;
}

bool SdlCanvas::stepPreload(PreloadId id, double budgetMs) {
    auto it = preloads_.find(id);
    if (it == preloads_.end()) return true;
    PreloadBatch& b = *it->second;
    // Without workers the pictures are made here, in slices: the uploads of what earlier frames
    // made count in the frame's budget first, then pieces while they fit.
    const bool sliced = b.workers.empty();
    const double t0 = Jobs::nowMs();
    const uint64_t start = SDL_GetPerformanceCounter();
    const double perMs = double(SDL_GetPerformanceFrequency()) / 1000.0;
    bool tookOne = false;
    for (auto& j : b.jobs) {
        if (j->taken) continue;
        if (tookOne && double(SDL_GetPerformanceCounter() - start) / perMs >= budgetMs) break;
        if (j->parts) {
            if (takeParts(*j, tookOne ? budgetMs : -1, start)) ++b.taken;
            tookOne = true;
            continue;
        }
        if (!j->ready) continue;
        takePreloaded(*j);
        ++b.taken;
        tookOne = true;
    }
    if (sliced) {
        if (tookOne) Jobs::spent(Jobs::nowMs() - t0, 0);
        b.workSlices(rasterRate_);
    }
    if (b.taken < b.jobs.size()) return false;
    preloads_.erase(it);
    return true;
}

void SdlCanvas::finishPreload(PreloadId id) {
    auto it = preloads_.find(id);
    if (it == preloads_.end()) return;
    PreloadBatch& b = *it->second;
    b.work();  // this thread takes pieces too, then waits for the workers' last ones
    b.join();
    for (auto& j : b.jobs) {
        if (j->taken) continue;
        if (j->parts)
            takeParts(*j, -1, 0);
        else if (j->ready)
            takePreloaded(*j);
    }
    preloads_.erase(it);
}

bool SdlCanvas::finishFirstFrame(PreloadId id) {
    auto it = preloads_.find(id);
    if (it == preloads_.end()) return true;
    PreloadBatch& b = *it->second;
    b.work(true);
    // Only the first frame's pictures (of a picture made in parts, the parts in view): what comes
    // when does not hang on the workers' pace.
    for (auto& j : b.jobs) {
        if (j->taken || !j->firstFrame) continue;
        if (j->parts) {
            for (int i = 0; i < j->parts->count; ++i)
                if (j->parts->parts[size_t(i)].firstFrame) j->parts->get(i);
            if (takeParts(*j, -1, 0, true)) ++b.taken;
            continue;
        }
        while (!j->ready) std::this_thread::yield();  // a worker's last band
        takePreloaded(*j);
        ++b.taken;
    }
    if (b.taken < b.jobs.size()) return false;
    b.join();
    preloads_.erase(it);
    return true;
}

float SdlCanvas::preloadProgress(PreloadId id) const {
    auto it = preloads_.find(id);
    if (it == preloads_.end()) return 1.f;
    const PreloadBatch& b = *it->second;
    return b.jobs.empty() ? 1.f : float(b.taken) / float(b.jobs.size());
}

void SdlCanvas::dropPreload(PreloadId id) { preloads_.erase(id); }

}  // namespace eng
