#include "engine/render/ScenePreload.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/GraphicsInternal.h"
#include "engine/render/SdlCanvas.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"

namespace eng {

namespace {

std::vector<ScenePreload::ScreenPlanner>& screenPlanners() {
    static std::vector<ScenePreload::ScreenPlanner> p;
    return p;
}
bool g_enabled = true;
bool g_budgetSet = false;
double g_budgetMs = -1;

double frameBudgetMs() {
    if (g_budgetSet) return g_budgetMs;
    return Graphics::windowed() ? ScenePreload::kPreloadBudgetMs : -1;
}

// Collects the sprites a scene's renderers draw, in output pixels; everything else is left out.
class PlanCollector final : public ScenePreload::PlanContext {
public:
    Affine space{};
    std::vector<SdlCanvas::SpriteUse> uses;
    std::vector<uint64_t> seen;  // sprites with a planned draw

    void drawSprite(const Sprite& sprite, const Affine& xf, Vec2 localMin, Vec2 localSize, Color tint, bool flipX,
                    bool flipY) override {
        Vec2 uv0{flipX ? 1.f : 0.f, flipY ? 1.f : 0.f}, uv1{flipX ? 0.f : 1.f, flipY ? 0.f : 1.f};
        drawSpriteRegion(sprite, xf, localMin, localSize, uv0, uv1, tint, 0);
    }
    void drawSpriteRegion(const Sprite& sprite, const Affine& xf, Vec2 localMin, Vec2 localSize, Vec2 uv0, Vec2 uv1, Color,
                          float localPerPixel) override {
        if (sprite.solid() || sprite.file().empty() || localSize.x == 0 || localSize.y == 0) return;
        uses.push_back({&sprite, space * xf, localSize, uv0, uv1, localPerPixel, firstFrame, localMin});
        seen.push_back(sprite.uid());
    }
    void drawPolygon(const Vec2*, int, Color) override {}
    void drawTriangles(const Vec2*, const Color*, int) override {}
};

// The scene's main camera as a frame would pick it: tagged "MainCamera", else the first.
Camera* sceneCamera(const Scene& scene) {
    Camera* first = nullptr;
    for (auto& root : scene.roots()) {
        Camera* found = nullptr;
        root->visit([&](GameObject& g) {
            if (found) return;
            for (Camera* c : g.getComponents<Camera>()) {
                if (g.tag == "MainCamera") {
                    found = c;
                    return;
                }
                if (!first) first = c;
            }
        });
        if (found) return found;
    }
    return first;
}

// What moves with the camera before the first frame: the camera's own object and what hangs from
// it (a bar fixed to the view), by `shift`.
struct CameraMove {
    const Transform* camera = nullptr;
    Vec2 shift{};
};

// `view`: the world the first frame shows; null: none of it is in the first frame (a template).
void planRenderers(const GameObject& top, PlanCollector& out, const Bounds2D* view, const CameraMove& move = {}) {
    const Affine space = out.space;
    Affine shifted{};
    shifted.t = {move.shift.x, move.shift.y, 0};
    const_cast<GameObject&>(top).visit([&](GameObject& g) {
        const bool moves = move.camera && g.transform().isChildOf(move.camera);
        for (auto& c : g.components())
            if (auto* r = dynamic_cast<Renderer2D*>(c.get()); r && !r->destroyRequested()) {
                Bounds2D b = view ? r->bounds() : Bounds2D{};
                if (moves && !b.empty) {
                    b.min = b.min + move.shift;
                    b.max = b.max + move.shift;
                }
                out.firstFrame = view && !b.empty && b.intersects(*view) && ScenePreload::shownAtStart(g, r);
                out.space = moves ? space * shifted : space;
                r->drawPlanned(out);
            }
    });
    out.space = space;
    out.firstFrame = true;
}

// Output pixels per world unit of the scene's camera once the scene runs, the world its first
// frame shows and how far the camera moves before it; 0 without a camera.
float worldScale(const Scene& scene, Bounds2D& view, CameraMove& move) {
    Camera* cam = sceneCamera(scene);
    if (!cam) return 0;
    float size = cam->orthographicSize;
    float planned = 0;
    std::vector<const PlannedCameraSize*> planners;
    for (auto& root : scene.roots())
        root->visit([&](GameObject& g) {
            for (auto& c : g.components())
                if (auto* plan = dynamic_cast<PlannedCameraSize*>(c.get())) {
                    planners.push_back(plan);
                    if (!(planned > 0)) planned = plan->plannedOrthographicSize(*cam);
                }
        });
    if (planned > 0) size = planned;
    if (!(size > 0)) return 0;
    const Rect v = Graphics::gameView();
    // Where the camera stands on the first frame: what moves it when the scene starts (a fit that
    // raises it for a strip above the room, a pan kept within the room's edges) at that size.
    Vec2 shift{};
    for (const PlannedCameraSize* plan : planners) {
        const Vec2 d = plan->plannedCameraShift(*cam, size);
        if (std::isfinite(d.x) && std::isfinite(d.y)) shift = shift + d;
    }
    Vec3 at = cam->transform().position();
    at = {at.x + shift.x, at.y + shift.y, at.z};
    if (shift.x != 0 || shift.y != 0) move = {&cam->transform(), shift};
    const float halfW = size * v.w / v.h;
    view = Bounds2D{{at.x - halfW, at.y - size}, {at.x + halfW, at.y + size}, false};
    return v.h / (2.f * size);
}

std::vector<SdlCanvas::SpriteUse> collect(const Scene& scene, const std::vector<AssetUse>& assets,
                                          std::vector<std::shared_ptr<void>>& keep) {
    PlanCollector out;
    const Rect view = Graphics::gameView();
    if (view.w <= 0 || view.h <= 0) return {};
    // World: through the camera where it stands on the scene's first frame (every renderer, in
    // view or not, is planned; what the first frame shows of a large picture is made first).
    Bounds2D firstView;
    CameraMove move;
    const float k = worldScale(scene, firstView, move);
    if (k > 0) {
        const Vec2 at = firstView.center();
        out.space = Affine{};
        out.space.m[0][0] = k;
        out.space.m[1][1] = -k;
        out.space.t = {view.x + view.w * 0.5f - at.x * k, view.y + view.h * 0.5f + at.y * k, 0};
        for (auto& root : scene.roots()) planRenderers(*root, out, &firstView, move);
        for (const AssetUse& a : assets) {
            if (a.kind != Template::kAssetKind) continue;
            auto t = Assets::get<Template>(a.name);
            if (!t || !t->root_) continue;
            keep.push_back(t);
            planRenderers(t->root(), out, nullptr);
        }
    }
    // Screen passes, in screen pixels of the view.
    out.space = Affine{};
    out.space.m[1][1] = -1;
    out.space.t = {view.x, view.y + view.h, 0};
    for (auto& p : screenPlanners()) {
        p(scene, out);
        out.firstFrame = true;
    }
    // Sprites the scene refers to but does not draw yet (a sprite swapped in later, a particle's
    // picture in a template): at the camera's scale, one sprite pixel per 1/ppu world unit.
    if (k > 0)
        for (const AssetUse& a : assets) {
            if (a.kind != Sprite::kAssetKind) continue;
            auto s = Assets::get<Sprite>(a.name);
            if (!s || std::find(out.seen.begin(), out.seen.end(), s->uid()) != out.seen.end()) continue;
            keep.push_back(s);
            Affine m{};
            m.m[0][0] = k;
            m.m[1][1] = -k;
            out.uses.push_back({s.get(), m, s->size(), {0, 0}, {1, 1}, 0, false});
        }
    return std::move(out.uses);
}

class PicturePreparation final : public ScenePreparation {
public:
    PicturePreparation(SdlCanvas::PreloadId id, uint64_t generation, double budgetMs)
        : id_(id), generation_(generation), budgetMs_(budgetMs) {}
    ~PicturePreparation() override {
        if (SdlCanvas* c = canvas()) c->dropPreload(id_);
    }
    bool step() override {
        SdlCanvas* c = canvas();
        if (!c) return true;
        if (budgetMs_ < 0) {
            c->finishPreload(id_);
            return true;
        }
        return c->stepPreload(id_, budgetMs_);
    }
    float progress() const override {
        SdlCanvas* c = canvas();
        return c ? c->preloadProgress(id_) : 1.f;
    }
    void finish() override {
        if (SdlCanvas* c = canvas()) c->finishPreload(id_);
    }
    bool finishFirstFrame() override {
        SdlCanvas* c = canvas();
        return !c || c->finishFirstFrame(id_);
    }

private:
    SdlCanvas* canvas() const {
        SdlCanvas* c = graphics_internal::canvas();
        return c && graphics_internal::canvasGeneration() == generation_ ? c : nullptr;
    }
    SdlCanvas::PreloadId id_;
    uint64_t generation_;
    double budgetMs_;
};

std::unique_ptr<ScenePreparation> prepare(Scene& scene, const std::vector<AssetUse>& assets) {
    SdlCanvas* canvas = graphics_internal::canvas();
    if (!g_enabled || !canvas) return nullptr;
    std::vector<std::shared_ptr<void>> keep;  // the sprites planned stay alive until the batch has its copies
    auto uses = collect(scene, assets, keep);
    const Rect v = Graphics::gameView();
    const SDL_Rect firstView{int(v.x), int(v.y), int(v.w), int(v.h)};
    SdlCanvas::PreloadId id = canvas->startPreload(uses, &firstView);
    if (!id) return nullptr;
    return std::make_unique<PicturePreparation>(id, graphics_internal::canvasGeneration(), frameBudgetMs());
}

const bool g_installed = [] {
    SceneManager::setPreparer(prepare);
    return true;
}();

}  // namespace

bool ScenePreload::shownAtStart(const GameObject& obj, const Component* c) {
    if (c && !c->enabled()) return false;
    for (const GameObject* g = &obj; g; g = g->parent())
        if (!g->activeSelf()) return false;
    return true;
}

void ScenePreload::addScreenPlanner(ScreenPlanner p) { screenPlanners().push_back(std::move(p)); }
void ScenePreload::setEnabled(bool on) { g_enabled = on; }
bool ScenePreload::enabled() { return g_enabled; }
void ScenePreload::setFrameBudgetMs(double ms) {
    g_budgetSet = true;
    g_budgetMs = ms;
}
void ScenePreload::useDefaultFrameBudget() { g_budgetSet = false; }

std::vector<ScenePreload::Picture> ScenePreload::plan(const Scene& scene, const std::vector<AssetUse>& assets) {
    std::vector<Picture> out;
    SdlCanvas* canvas = graphics_internal::canvas();
    if (!canvas) return out;
    std::vector<std::shared_ptr<void>> keep;
    for (const auto& u : collect(scene, assets, keep)) {
        int w, h;
        if (!canvas->plannedSize(u, w, h)) continue;
        Picture p{u.sprite->name(), w, h};
        bool dup = false;
        for (auto& q : out) dup = dup || (q.sprite == p.sprite && q.w == w && q.h == h);
        if (!dup) out.push_back(p);
    }
    return out;
}

}  // namespace eng
