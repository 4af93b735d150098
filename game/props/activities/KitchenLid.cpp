/*
 * Toggles a lid between open and closed and keeps what lies behind it in step. A touch on the art
 * now showing flips the state, and CurrentState then plays the sound, swaps the art and locks or
 * frees the contents. Touches arrive only between onEnable and onDisable, and the claims taken by
 * a press are held until the touch ends or the lid is disabled.
 */
#include "game/props/activities/KitchenLid.h"

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "game/input/MainScript.h"
#include "game/core/GameManager.h"
#include "game/items/Interactable.h"
#include "game/items/ItemMover.h"
#include "game/items/PlacingObjectData.h"
#include "game/shell/SoundManager.h"

// Must stand before the registration below, since a specialization has to be declared before its
// first use.
template <>
struct eng::EnumNames<LidState> {
    static const std::vector<std::pair<const char*, LidState>>& values() {
        static const std::vector<std::pair<const char*, LidState>> v{{"open", LidState::open}, {"close", LidState::close}};
        return v;
    }
};

void KitchenLid::start() { CurrentState(LidState::close); }

void KitchenLid::CurrentState(LidState s) {
    currentState = s;
    bool open = s == LidState::open;
    if (SoundManager* sm = SoundManager::instance.get()) {
        // The closing made when the kitchen opens is silent.
        if (open)
            sm->PlayEffect(openingSound);
        else if (!first_)
            sm->PlayEffect(closingSound);
    }
    // Cleared by the first call of either kind, so only the closing made by start() is silent.
    first_ = false;
    // Closing locks the contents before the open art is hidden, and opening frees them after it is
    // shown, so they can be dragged only while the lid shows open.
    if (!open) lockContents(false);
    show(open);
    if (open) lockContents(true);
}

void KitchenLid::show(bool open) {
    for (auto& g : OpenStateImage)
        if (g) g->setActive(open);
    if (CloseStateImage) CloseStateImage->setActive(!open);
}

// The argument is true to free and false to lock. Items are gathered anew on each call, so those
// placed since the last one are covered.
void KitchenLid::lockContents(bool free) {
    for (auto& r : arrayOfAreaUnderConsidration) {
        eng::Collider2D* area = r.get();
        if (!area) continue;
        for (auto* it : area->gameObject().getComponentsInChildren<Interactable>(true)) it->isAllowToDrag = free;
        area->setEnabled(free);
    }
}

// Presses come from the touch dispatcher while the lid is enabled: a machine that makes its lid
// inert disables it.
void KitchenLid::onEnable() {
    MainScript::OnMouseDown.add(this, &KitchenLid::OnTouchBegin);
    MainScript::OnMouseEnded.add(this, &KitchenLid::OnTouchEnded);
}

void KitchenLid::onDisable() {
    MainScript::OnMouseDown.remove(this, &KitchenLid::OnTouchBegin);
    MainScript::OnMouseEnded.remove(this, &KitchenLid::OnTouchEnded);
    // OnTouchEnded no longer arrives after the removal, so a press still held must give up its
    // claims here.
    claims_.releaseClaims();
}

void KitchenLid::OnTouchBegin(eng::Vec3 screenPos) {
    // A touch while an item is selected must not flip the lid, nor one made under a popup.
    if (GameManager::Instance().ForUI || ItemMover::selectedItem) return;
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    eng::Vec3 p = cam->screenToWorldPoint(screenPos);
    // Flattened to z 0 so that the camera's depth does not decide the bounds test.
    p.z = 0;
    // Only the first open image is tested for touches, though show() switches them all. If it is
    // missing or has no collider, an open lid ignores touches.
    eng::GameObject* shown = currentState == LidState::open ? (OpenStateImage.empty() ? nullptr : OpenStateImage[0].get())
                                                             : CloseStateImage.get();
    eng::Collider2D* box = shown ? shown->getComponent<eng::Collider2D>() : nullptr;
    if (!box || !box->bounds().contains(p)) return;
    claims_.takeClaims(true, true);
    CurrentState(currentState == LidState::open ? LidState::close : LidState::open);
}

void KitchenLid::OnTouchEnded() { claims_.releaseClaims(); }

ENG_COMPONENT(KitchenLid, "KitchenLid", [](auto& t) {
    t.field("arrayOfAreaUnderConsidration", &KitchenLid::arrayOfAreaUnderConsidration);
    t.field("OpenStateImage", &KitchenLid::OpenStateImage);
    t.field("CloseStateImage", &KitchenLid::CloseStateImage);
    t.field("openingSound", &KitchenLid::openingSound);
    t.field("closingSound", &KitchenLid::closingSound);
    // Shown in the state dump; every lid starts closed whatever a scene writes here.
    t.template property<LidState>(
        "currentState", [](const KitchenLid& l) { return l.CurrentState(); }, [](KitchenLid&, const LidState&) {});
});
