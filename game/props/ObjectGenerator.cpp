#include "game/props/ObjectGenerator.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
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
            return;
        }
        if (count == 0) return;
        currentIndexToActive = 0;
    }
    int n = currentIndexToActive;
    handOutPoolItem(n);
    currentIndexToActive = n + 1;
}

void ObjectGenerator::onMouseUp() { claims_.release(); }

void ObjectGenerator::dropAtSpawn(eng::GameObject& g) {
    eng::Transform* at = instantiationPoint.get();
    g.transform().setPosition(at ? at->position() : transform().position());
    if (auto* it = g.getComponent<Interactable>()) it->InteractedWith();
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
}

ENG_COMPONENT(ObjectGenerator, "ObjectGenerator", [](auto& t) { ObjectGenerator::describe(t); });
