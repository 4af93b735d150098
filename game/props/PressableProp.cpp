/*
 * Decides which of several overlapping props a press works, and whether a prop hides another thing
 * from that press. Enabled props subscribe to the touch dispatcher and join a shared list. On a
 * press, chosenFor walks the list, ranks the props that are hit by their front-most renderer and
 * keeps the winner for that frame and screen position. OnTouchBegin and coversPress both read this
 * stored choice, so they agree even after the chosen prop has begun to change its look.
 */
#include "game/props/PressableProp.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "game/core/GameManager.h"
#include "game/core/PlayState.h"
#include "game/input/MainScript.h"
#include "game/items/Interactable.h"
#include "game/items/ItemMover.h"

namespace {
// The props listening to presses now, and the choice made for the present press.
struct PressChoice {
    // The starting -1 matches no real frame count, so the first lookup is worked out.
    long frame = -1;
    eng::Vec3 screen{};
    eng::Ref<PressableProp> prop;
};
PlayValue<std::vector<eng::Ref<PressableProp>>> listening{"PressableProp.listening", {}, NotDumped};
PlayValue<PressChoice> choice{"PressableProp.choice", {}, NotDumped};

// Checks the object itself and then each parent. An item stored in a locker hangs below it, and
// its renderer would otherwise make the locker seem nearer than it is drawn.
bool insideAnItem(const eng::GameObject& g) {
    for (const eng::Transform* t = &g.transform(); t; t = t->parent())
        if (t->gameObject().getComponent<Interactable>()) return true;
    return false;
}
}  // namespace

void PressableProp::onEnable() {
    if (!listensToTouches()) return;
    MainScript::OnMouseDown.add(this, &PressableProp::OnTouchBegin);
    MainScript::OnMouseEnded.add(this, &PressableProp::OnTouchEnded);
    // Remembered because listensToTouches may answer differently by the time the prop is disabled;
    // onDisable must undo exactly what was done here.
    subscribed_ = true;
    listening->emplace_back(this);
}

void PressableProp::onDisable() {
    if (subscribed_) {
        MainScript::OnMouseDown.remove(this, &PressableProp::OnTouchBegin);
        MainScript::OnMouseEnded.remove(this, &PressableProp::OnTouchEnded);
        subscribed_ = false;
        auto& all = listening.value();
        // Also sweeps out references to props that are gone.
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [this](const eng::Ref<PressableProp>& r) { return !r || r.get() == this; }),
                  all.end());
    }
    claims_.release();
}

// Keeps two candidates in one pass: the front-most renderer whose bounds hold p, and the
// front-most of all. The second is the fallback for a press that hit only the margin around a
// picture; with coveringOnly the result is then null.
const eng::Renderer2D* PressableProp::frontPictureAt(eng::Vec3 p, bool coveringOnly) const {
    std::vector<const eng::GameObject*> roots = picturesAt(p);
    if (roots.empty()) roots.push_back(&gameObject());
    const eng::Renderer2D* covering = nullptr;
    const eng::Renderer2D* any = nullptr;
    auto nearer = [](const eng::Renderer2D* best, const eng::Renderer2D* r) {
        return !best || eng::Renderer2D::drawnBefore(*best, *r);
    };
    for (const eng::GameObject* root : roots) {
        if (!root) continue;
        for (eng::Renderer2D* r : root->getComponentsInChildren<eng::Renderer2D>(false)) {
            if (!r->enabled() || insideAnItem(r->gameObject())) continue;
            if (nearer(any, r)) any = r;
            if (r->bounds().contains(p) && nearer(covering, r)) covering = r;
        }
    }
    return covering || coveringOnly ? covering : any;
}

PressableProp* PressableProp::chosenFor(eng::Vec3 screenPosition) {
    PressChoice& c = choice.value();
    long frame = eng::Time::frameCount();
    if (c.frame == frame && c.screen == screenPosition) return c.prop.get();
    // Stored before the search, so a press that hits nothing is remembered as null too.
    c = PressChoice{frame, screenPosition, nullptr};
    const eng::Renderer2D* front = nullptr;
    // The list is walked in place: hitBy, pressCamera and picturesAt must not enable or disable a
    // listening prop, which would change the vector under the loop.
    for (const eng::Ref<PressableProp>& ref : listening.value()) {
        PressableProp* prop = ref.get();
        eng::Camera* cam = prop ? prop->pressCamera() : nullptr;
        if (!cam) continue;
        eng::Vec3 p = cam->screenToWorldPoint(screenPosition);
        p.z = 0;
        if (!prop->hitBy(p)) continue;
        const eng::Renderer2D* picture = prop->frontPictureAt(p);
        // A prop without a picture wins only while no other is chosen, and any later one with a
        // picture replaces it. Between two without pictures, the one enabled first stays.
        bool nearer = !c.prop || (picture && (!front || eng::Renderer2D::drawnBefore(*front, *picture)));
        if (nearer) {
            c.prop = prop;
            front = picture;
        }
    }
    return c.prop.get();
}

bool PressableProp::coversPress(eng::Vec3 screenPosition, const eng::GameObject& thing) {
    PressableProp* prop = chosenFor(screenPosition);
    eng::Camera* cam = prop ? prop->pressCamera() : nullptr;
    if (!cam) return false;
    eng::Vec3 p = cam->screenToWorldPoint(screenPosition);
    p.z = 0;
    // Asks for a covering picture only: a prop hit just in its margin hides nothing at that point.
    const eng::Renderer2D* front = prop->frontPictureAt(p, true);
    if (!front) return false;
    const eng::Renderer2D* own = nullptr;
    for (eng::Renderer2D* r : thing.getComponentsInChildren<eng::Renderer2D>(false))
        if (r->enabled() && (!own || eng::Renderer2D::drawnBefore(*own, *r))) own = r;
    // Nothing of its own drawn (painted on the backdrop): whatever prop lies there is in front. A
    // thing that is the prop's own picture is never behind it.
    return !own || eng::Renderer2D::drawnBefore(*own, *front);
}

eng::Camera* PressableProp::pressCamera() { return eng::Camera::main(); }

void PressableProp::OnTouchBegin(eng::Vec3 screenPosition) {
    if (GameManager::Instance().ForUI || ItemMover::selectedItem) return;
    eng::Camera* cam = pressCamera();
    if (!cam) return;
    eng::Vec3 p = cam->screenToWorldPoint(screenPosition);
    p.z = 0;
    // Another prop drawn in front of this one takes the press.
    if (PressableProp* chosen = chosenFor(screenPosition); chosen && chosen != this) return;
    // Also reached when no prop was hit and the choice is null, so pressedAt has to test the point
    // against its own shapes.
    pressedAt(p);
}

void PressableProp::OnTouchEnded() { claims_.release(); }
