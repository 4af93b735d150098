#include "game/items/PlacedFeedback.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/items/Interactable.h"
#include "game/items/ItemMover.h"
#include "game/items/PlacingObjectData.h"
#include "game/shell/SoundManager.h"

namespace {
constexpr float kPuff = 0.35f;
constexpr float kBounce = 0.3f;
}  // namespace

void PlacedFeedback::start() {
    if (!area) area = getComponent<PlacingObjectData>();
    seen_.clear();
    for (auto& s : spots()) seen_.push_back(s ? itemsOn(*s) : Items{});
}

std::vector<eng::Ref<eng::Transform>> PlacedFeedback::spots() {
    PlacingObjectData* a = area.get();
    if (!a) return {};
    if (!a->arrayOfPoints.empty()) return a->arrayOfPoints;
    return {eng::Ref<eng::Transform>(&a->transform())};
}

PlacedFeedback::Items PlacedFeedback::itemsOn(eng::Transform& spot) {
    Items out;
    for (int i = 0; i < spot.childCount(); ++i) {
        eng::GameObject& g = spot.child(i)->gameObject();
        if (g.getComponent<Interactable>()) out.emplace_back(&g);
    }
    return out;
}

void PlacedFeedback::update() {
    std::vector<eng::Ref<eng::Transform>> now = spots();
    if (now.size() != seen_.size()) seen_.resize(now.size());  // an auto-got area changed its points
    for (size_t i = 0; i < now.size(); ++i) {
        eng::Transform* spot = now[i].get();
        Items items = spot ? itemsOn(*spot) : Items{};
        for (auto& ref : items) {
            eng::GameObject* item = ref.get();
            bool before = false;
            for (auto& old : seen_[i]) before = before || old.get() == item;
            if (!before && item != ItemMover::selectedItem.get()) answer(*item);
        }
        seen_[i] = std::move(items);
    }
}

void PlacedFeedback::answer(eng::GameObject& item) {
    if (eng::Animator* an = animator.get(); an && !stateOnPlaced.empty()) an->play(stateOnPlaced);
    if (eng::ParticleSystem* ps = sparkles.get(); ps && sparkleCount > 0) ps->emit(sparkleCount);
    if (cheer)
        if (SoundManager* sm = SoundManager::instance.get(); sm && !sm->arrayOfCheerUps.empty()) sm->PlayCherUp();
    // A punch comes back to the scale it started from, so it never starts on a part that some
    // other tween is moving or sizing (a tray still falling, a puff still under way). A part that
    // is itself an item may have been carried off (the table's tray): then it is no part of this
    // place any more, and does not puff on the floor across the room. A place on the part itself
    // (the tray's own top) keeps it wherever it goes.
    eng::Transform* p = puff.get();
    if (p && !p->isChildOf(&transform()) && !transform().isChildOf(p)) p = nullptr;
    if (p && eng::Tweens::countFor(p) == 0)
        eng::Tweens::punchScale(*p, puffAmount, kPuff, 4, 0.6f);
    // A bounce only for an item that keeps its size there (one being sent home shrinks away), and
    // only from its own size.
    PlacingObjectData* a = area.get();
    auto* it = item.getComponent<Interactable>();
    eng::Vec3 s = item.transform().localScale();
    bool ownSize = it && std::fabs(s.x - it->originalScale.x) < 1e-4f && std::fabs(s.y - it->originalScale.y) < 1e-4f;
    if (bounceItem && ownSize && !(a && a->isTouchedObjectReset) && &item.transform() != puff.get())
        eng::Tweens::punchScale(item.transform(), {0.12f * s.x, 0.12f * s.y, 0}, kBounce, 3, 0.5f);
}

ENG_COMPONENT(PlacedFeedback, "PlacedFeedback", [](auto& t) {
    t.field("area", &PlacedFeedback::area);
    t.field("animator", &PlacedFeedback::animator);
    t.field("stateOnPlaced", &PlacedFeedback::stateOnPlaced);
    t.field("sparkles", &PlacedFeedback::sparkles);
    t.field("sparkleCount", &PlacedFeedback::sparkleCount);
    t.field("cheer", &PlacedFeedback::cheer);
    t.field("puff", &PlacedFeedback::puff);
    t.field("puffAmount", &PlacedFeedback::puffAmount);
    t.field("bounceItem", &PlacedFeedback::bounceItem);
});
