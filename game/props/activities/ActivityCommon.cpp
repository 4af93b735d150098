/*
 * Gives the activities their shared pointer tests, liquid levels and animation plumbing. The press
 * and release tests look at the button first, then turn the pointer into a world point, and fail
 * without a main camera. A DragHold locks an item and lists it as held; playChain hands such a
 * hold from tween to tween, so the item stays listed until the chain lets go.
 */
#include "game/props/activities/ActivityCommon.h"

#include <algorithm>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/services/Settings.h"
#include "game/input/CameraController.h"
#include "game/items/ItemMover.h"

namespace activity {

bool pointerWorld(eng::Vec3& out) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return false;
    eng::Vec3 p = eng::Input::mousePosition();
    out = cam->screenToWorldPoint({p.x, p.y, 0});
    out.z = 0;
    return true;
}

bool pressedInside(const eng::Bounds2D& bounds) {
    if (!eng::Input::getMouseButtonDown(0)) return false;
    eng::Vec3 p;
    return pointerWorld(p) && bounds.contains(p);
}

bool pressedOn(const eng::TouchTarget& self, const eng::Bounds2D& bounds) {
    if (!eng::Input::getMouseButtonDown(0)) return false;
    eng::Vec3 p;
    return pointerWorld(p) && eng::TouchArea::pressGoesTo(self, bounds, p.xy());
}

bool releasedInside(const eng::Bounds2D& bounds) {
    if (!eng::Input::getMouseButtonUp(0)) return false;
    eng::Vec3 p;
    return pointerWorld(p) && bounds.contains(p);
}

bool musicOn() { return eng::Settings::shared().getInt("Music", 1) == 1; }

float levelOf(const eng::SpriteRenderer& r) { return r.size.y; }

void setLevel(eng::SpriteRenderer& r, float h) {
    // Taken while the renderer is still Simple; later calls find it Sliced and change the height
    // alone. A height of -0.2 is stored as 0.
    if (r.drawMode == eng::SpriteDrawMode::Simple) {
        // Drawn at its own size until now: keep that width.
        r.size.x = r.sprite ? r.sprite->size().x : r.size.x;
        r.drawMode = eng::SpriteDrawMode::Sliced;
    }
    r.size.y = h < 0 ? 0 : h;
}

eng::GameObject& topmost(eng::Transform& t) { return t.root()->gameObject(); }

}  // namespace activity

#include "game/items/Interactable.h"

namespace activity {

namespace {
std::vector<const Interactable*>& heldForAnimation() {
    static std::vector<const Interactable*> held;  // the main thread only
    return held;
}
}  // namespace

DragHold::DragHold(Interactable* item) : item_(item) {
    if (item) {
        item->isAllowToDrag = false;
        heldForAnimation().push_back(item);
    }
}
DragHold::~DragHold() {
    auto& held = heldForAnimation();
    if (Interactable* it = item_.get()) {
        it->isAllowToDrag = true;
        // Takes out one entry, not all: the list has one per DragHold, so `holds` stays true while
        // another hold on the item lives.
        if (auto at = std::find(held.begin(), held.end(), it); at != held.end()) held.erase(at);
    }
}
bool DragHold::holds(const Interactable& item) {
    auto& held = heldForAnimation();
    return std::find(held.begin(), held.end(), &item) != held.end();
}

namespace {
void playFrom(std::shared_ptr<std::vector<ChainStep>> steps, size_t i, std::shared_ptr<void> hold) {
    if (i >= steps->size()) return;
    eng::Tween tw = (*steps)[i].start ? (*steps)[i].start() : eng::Tween();
    if (!tw.isActive()) return;
    // The callback owns the step list and `hold`, so the caller need not keep them. With two
    // steps, i runs 0, 1, then 2, where the size test ends the chain.
    tw.onComplete([steps, i, hold] {
        if ((*steps)[i].then) (*steps)[i].then();
        playFrom(steps, i + 1, hold);
    });
}
}  // namespace

void playChain(std::vector<ChainStep> steps, std::shared_ptr<void> hold) {
    playFrom(std::make_shared<std::vector<ChainStep>>(std::move(steps)), 0, std::move(hold));
}

}  // namespace activity
