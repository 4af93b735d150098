/*
 * Decides which small thing receives a press that lands near it but on nothing exactly. The finger
 * size is taken from the screen, turned into world units through a camera, and used to enlarge
 * each candidate's box. A press test first tries the caller's own boxes, and only if just an
 * enlarged one holds the point does it search the loaded scenes and then the physics colliders for
 * a single winner. Nothing is cached between calls, so each answer reflects the present screen,
 * camera and scene.
 */
#include "engine/input/TouchArea.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/LoadedScenes.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayers.h"

namespace eng {

namespace {

constexpr float kFingerFraction = 0.14f;

// An inactive object ends the descent, so its children are not visited either. A negative rank in
// `best` means nothing has been found yet.
void frontOfInto(const GameObject& go, bool children, DrawnFront& best) {
    if (!go.activeInHierarchy()) return;
    for (auto& c : go.components()) {
        auto* r = dynamic_cast<const Renderer2D*>(c.get());
        if (!r || !r->isActiveAndEnabled()) continue;
        DrawnFront k{SortingLayers::rank(r->sortingLayerName), r->sortingOrder, r->creationIndex()};
        if (best.rank < 0 || best < k) best = k;
    }
    if (children)
        for (auto& ch : go.childObjects()) frontOfInto(*ch, true, best);
}

bool takesPointer(const GameObject& go) {
    for (auto& c : go.components())
        if (c->takesPointer() && c->isActiveAndEnabled()) return true;
    return false;
}

// Nearest the camera first (smallest z), then drawn in front.
struct Rank {
    float z = 0;
    DrawnFront front;
    // Smaller z wins outright; the drawing order counts only when z is exactly equal. So z 1 beats
    // z 2 even if the second is drawn in front.
    bool before(const Rank& o) const { return z < o.z || (z == o.z && o.front < front); }
};

}  // namespace

bool TouchTarget::ownAreaHolds(Vec2 p, const std::vector<Bounds2D>& areas) const {
    for (const Bounds2D& a : areas)
        if (a.contains({p.x, p.y, 0})) return true;
    return false;
}

DrawnFront DrawnFront::of(const GameObject& go, bool children) {
    DrawnFront best;
    frontOfInto(go, children, best);
    return best;
}

float TouchArea::fingerPixels() { return kFingerFraction * float(std::min(Screen::width(), Screen::height())); }

// With a 1080 pixel high view, orthographicSize 5 and a 151.2 pixel finger, 108 pixels make a unit
// and the result is 1.4. An unusable camera gives 0, which makes `grow` leave boxes at their size.
float TouchArea::fingerWorld(const Camera* cam) {
    if (!cam || cam->pixelHeight() <= 0 || cam->orthographicSize <= 0) return 0;
    float pixelsPerUnit = float(cam->pixelHeight()) / (2 * cam->orthographicSize);
    return fingerPixels() / pixelsPerUnit;
}

Bounds2D TouchArea::grow(const Bounds2D& b, const Camera* cam) {
    if (b.empty) return b;
    float half = 0.5f * fingerWorld(cam ? cam : Camera::main());
    Vec2 c = b.center(), e = b.extents();
    // Each axis grows separately: with a 1.4 finger, a 3 by 0.2 box becomes 3 by 1.4.
    e = {std::max(e.x, half), std::max(e.y, half)};
    Bounds2D out;
    out.min = c - e;
    out.max = c + e;
    out.empty = false;
    return out;
}

Rect TouchArea::growScreen(const Rect& r) {
    float f = fingerPixels();
    Rect out = r;
    if (out.w < f) {
        // Half the missing width goes to each side: x 100, width 51.2 becomes x 50, width 151.2
        // for a 151.2 finger.
        out.x -= 0.5f * (f - out.w);
        out.w = f;
    }
    if (out.h < f) {
        out.y -= 0.5f * (f - out.h);
        out.h = f;
    }
    return out;
}

TouchArea::MarginWinner TouchArea::marginWinner(Vec2 p, const Camera* cam) {
    cam = cam ? cam : Camera::main();
    float finger = fingerWorld(cam);
    if (finger <= 0) return {};
    Vec3 at{p.x, p.y, 0};

    MarginWinner best;
    Rank bestRank;
    bool exact = false;
    std::vector<Bounds2D> areas;
    LoadedScenes::forEachRoot([&](GameObject& root) {
        // A return inside the lambda leaves only the current root, so this flag makes the
        // remaining roots pass quickly.
        if (exact) return;
        for (TouchTarget* t : root.getComponentsInChildren<TouchTarget>()) {
            auto* comp = dynamic_cast<const Component*>(t);
            if (!comp || !comp->isActiveAndEnabled()) continue;
            areas.clear();
            t->touchAreas(areas);
            if (t->ownAreaHolds(p, areas)) {
                exact = true;
                return;
            }
            bool grown = false;
            for (const Bounds2D& a : areas) grown = grown || grow(a, cam).contains(at);
            if (!grown) continue;
            Rank r{comp->transform().position().z, DrawnFront::of(comp->gameObject(), true)};
            // On a full tie the earlier candidate stays, so a target found here keeps its place
            // against an equal collider below.
            if (!best || r.before(bestRank)) {
                best = {t, nullptr};
                bestRank = r;
            }
        }
    });
    if (exact) return {};
    // A grown area reaches at most a finger's width from the centre of a smaller thing.
    for (Collider2D* c : Physics2D::overlapCircleAll(p, finger, Layers::defaultRaycastLayers())) {
        if (!takesPointer(c->gameObject())) continue;
        // An exact hit on a collider discards even a target already chosen above.
        if (c->overlapPoint(p)) return {};
        if (!grow(c->bounds(), cam).contains(at)) continue;
        Rank r{c->transform().position().z, DrawnFront::of(c->gameObject())};
        if (!best || r.before(bestRank)) {
            best = {nullptr, c};
            bestRank = r;
        }
    }
    return best;
}

bool TouchArea::pressGoesTo(const TouchTarget& self, const std::vector<Bounds2D>& areas, Vec2 p) {
    Vec3 at{p.x, p.y, 0};
    bool grown = false;
    for (const Bounds2D& a : areas) {
        if (a.contains(at)) return true;
        grown = grown || grow(a).contains(at);
    }
    // The scene search runs only when a grown box holds the point. It yields no target if another
    // participant's own area holds it, so the press is then refused here.
    return grown && marginWinner(p).target == &self;
}

bool TouchArea::pressGoesTo(const TouchTarget& self, const Bounds2D& area, Vec2 p) {
    return pressGoesTo(self, std::vector<Bounds2D>{area}, p);
}

}  // namespace eng
