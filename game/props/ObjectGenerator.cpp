#include "game/props/ObjectGenerator.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/items/Interactable.h"
#include "game/items/ItemMover.h"
#include "game/shell/SoundManager.h"

void ObjectGenerator::start() {
    for (auto& ref : arrayOfObjectsHolding) {
        eng::GameObject* g = ref.get();
        if (!g) continue;
        if (auto* it = g->getComponent<Interactable>()) it->isAllowToDrag = false;
        if (isObjectToHideAutoAtStart) g->setActive(false);
    }
    showWhetherEmpty();
}

bool ObjectGenerator::nothingLeft() const {
    return !isGenerateInfinite && currentIndexToActive >= int(arrayOfObjectsHolding.size()) &&
           transform().childCount() < 2;
}

void ObjectGenerator::showWhetherEmpty() {
    if (!emptyLook || !nothingLeft()) return;
    if (auto* sr = getComponent<eng::SpriteRenderer>()) sr->sprite = emptyLook;
}

void ObjectGenerator::onDisable() { claims_.release(); }

void ObjectGenerator::onMouseDown() {
    if (GameManager::Instance().ForUI || ItemMover::selectedItem) return;
    claims_.take(false);
    if (tappingSound)
        if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(tappingSound);

    int count = int(arrayOfObjectsHolding.size());
    if (currentIndexToActive < 0) currentIndexToActive = 0;
    if (currentIndexToActive >= count) {
        if (!isGenerateInfinite) {
            handOutOwnChild();
            showWhetherEmpty();
            return;
        }
        if (count == 0) return;
        currentIndexToActive = 0;
    }
    int n = currentIndexToActive;
    handOutPoolItem(n);
    currentIndexToActive = n + 1;
    showWhetherEmpty();
}

void ObjectGenerator::onMouseUp() { claims_.release(); }

void ObjectGenerator::dropAtSpawn(eng::GameObject& g) {
    g.transform().setPosition(freeSpotFor(g));
    if (auto* it = g.getComponent<Interactable>()) it->InteractedWith();
}

namespace {
// Whether an item lies on the ground somewhere below `from` (not in a place: those points are taken
// one item each anyway), other than `self` and the carried one.
bool itemRestsBelow(eng::Vec2 from, const eng::GameObject& self) {
    for (const eng::RaycastHit2D& hit : eng::Physics2D::raycastAll(from, {0, -1})) {
        eng::Collider2D* c = hit.collider;
        if (!c || &c->gameObject() == &self || &c->gameObject() == ItemMover::selectedItem.get()) continue;
        auto* it = c->gameObject().getComponent<Interactable>();
        if (it && !it->ChildOfPAO) return true;
    }
    return false;
}
}  // namespace

// Under the spawn point, or beside it, a width at a time, where nothing handed out or let go
// earlier already lies on the floor below: two items never come to rest on one spot.
eng::Vec3 ObjectGenerator::freeSpotFor(eng::GameObject& g) const {
    eng::Transform* at = instantiationPoint.get();
    eng::Vec3 base = at ? at->position() : transform().position();
    auto* box = g.getComponent<eng::BoxCollider2D>();
    float w = box ? box->bounds().size().x : 0.f;
    if (w <= 0) return base;
    for (int k = 0; k < 9; ++k) {
        float dx = float((k + 1) / 2) * w * (k % 2 ? 1.f : -1.f);  // 0, +w, -w, +2w, -2w, ...
        eng::Vec2 x{base.x + dx, base.y};
        bool taken = false;
        for (float edge : {-0.45f * w, 0.f, 0.45f * w}) taken = taken || itemRestsBelow({x.x + edge, x.y}, g);
        if (!taken) return {x.x, base.y, base.z};
    }
    return base;
}

// The finite dispenser's last resort: its second child, each time. The first child always stays.
void ObjectGenerator::handOutOwnChild() {
    eng::Transform& self = transform();
    if (self.childCount() < 2) return;
    eng::GameObject& child = self.child(1)->gameObject();
    eng::Ref<eng::GameObject> out(&child);
    child.setActive(true);
    if (auto* it = child.getComponent<Interactable>()) it->isAllowToDrag = true;
    dropAtSpawn(child);
    // The drop may already have put it somewhere (a shelf, a hand): then it has left the dispenser
    // and whatever is now the second child stays for the next press.
    if (eng::GameObject* g = out.get())
        if (g->transform().parent() == &self) g->transform().detach();
}

void ObjectGenerator::handOutPoolItem(int n) {
    eng::GameObject* g = arrayOfObjectsHolding[size_t(n)].get();
    if (!g) return;
    // Taken again from wherever it is: a placement or fall under way ends first, so it gives back
    // whatever it holds before the item leaves.
    eng::Tweens::killAll(&g->transform(), true);
    g->transform().detach();
    g->setActive(true);
    auto* it = g->getComponent<Interactable>();
    if (it) it->isAllowToDrag = true;

    if (isObjectPickWhenClick) {
        eng::Camera* cam = eng::Camera::main();
        if (cam) {
            eng::Vec3 p = cam->screenToWorldPoint(eng::Input::mousePosition());
            p.z = 0;
            g->transform().setPosition(p);
        }
        ItemMover* mover = ItemMover::instance.get();
        if (it && mover && mover->PickUpHanded(*it)) return;
        // Nobody can carry it now: it drops where the finger is, like any let-go item.
        if (it) it->InteractedWith();
        return;
    }
    dropAtSpawn(*g);
}

template <class B>
void ObjectGenerator::describe(B& t) {
    // Kept between visits: which item it hands out next (what is left of a finite one).
    t.keep("currentIndexToActive", &ObjectGenerator::currentIndexToActive);
    t.field("arrayOfObjectsHolding", &ObjectGenerator::arrayOfObjectsHolding);
    t.field("isObjectToHideAutoAtStart", &ObjectGenerator::isObjectToHideAutoAtStart);
    t.field("currentIndexToActive", &ObjectGenerator::currentIndexToActive);
    t.field("instantiationPoint", &ObjectGenerator::instantiationPoint);
    t.field("isGenerateInfinite", &ObjectGenerator::isGenerateInfinite);
    t.field("isObjectPickWhenClick", &ObjectGenerator::isObjectPickWhenClick);
    t.field("tappingSound", &ObjectGenerator::tappingSound);
    t.field("emptyLook", &ObjectGenerator::emptyLook);
}

ENG_COMPONENT(ObjectGenerator, "ObjectGenerator", [](auto& t) { ObjectGenerator::describe(t); });
