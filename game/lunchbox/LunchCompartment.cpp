/*
 * Takes a food piece out of play when it touches its own compartment, and counts it. A trigger
 * contact that passes the checks goes to accept, which starts the flight, hides the compartment
 * and updates the counts at once; land follows when the flight ends. Compartments of one group
 * hold equal copies of the group's count, while completed groups are added up in the GameManager's
 * counter. The group's rule decides whether its section operation runs at contact, at landing or
 * after a delay.
 */
#include "game/lunchbox/LunchCompartment.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/lunchbox/LunchFood.h"
#include "game/lunchbox/LunchLevel.h"
#include "game/shell/SoundManager.h"

using lunch::GroupRule;
using lunch::OpTime;
using lunch::SectionOp;

namespace {
constexpr float kFlight = 0.5f;
constexpr float kDelayedClose = 1.5f;

bool nameIs(const std::string& n, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* s) { return n == s; });
}
}  // namespace

// The level must be 1 to 10: outside that range the row is null, and start and onTriggerEnter2D
// read it without a test.
LunchCompartment::LunchCompartment(int level) : level_(level), row_(lunch::levelRow(level)) {}

LunchLevel* LunchCompartment::controller() const { return mainScript.get(); }

// accept starts the delayed call by this name, so it has to be registered beforehand. The callback
// holds a reference instead of a bare pointer and does nothing if the compartment is gone.
void LunchCompartment::awake() {
    eng::Ref<LunchCompartment> self(this);
    registerInvokable("NextButtonAppear", [self] {
        if (LunchCompartment* c = self.get()) c->NextButtonAppear();
    });
}

void LunchCompartment::start() {
    if (auto* box = getComponent<eng::BoxCollider2D>()) box->isTrigger = true;
    mainScript = LunchLevel::find(level_);
    // The counter is shared by the whole game, and each compartment that starts sets it back to 0.
    // Switching on new compartments in mid-level therefore restarts the count of completed groups.
    GameManager::Instance().counter = 0;
    if (row_->trayChecker) TrayChecker = false;
}

// Puts a landed piece at the compartment's own drawing order, replacing the raised order it had in
// the hand. Without a sprite on either side nothing changes.
void LunchCompartment::ChangeLayer(eng::SpriteRenderer* sr) {
    if (!sr) return;
    if (auto* own = getComponent<eng::SpriteRenderer>()) sr->sortingOrder = own->sortingOrder;
}

// The piece must be food of this level, of this item type, from a group in the level's row, and
// must name this very object as its compartment. With two compartments of the same type, a piece
// thus fits only the one it points to; touching the other has no effect.
void LunchCompartment::onTriggerEnter2D(eng::Collider2D& other) {
    if (done_) return;
    LunchFood* food = nullptr;
    for (LunchFood* f : other.gameObject().getComponents<LunchFood>())
        if (f->level() == level_) food = f;
    if (!food) return;
    if (food->itemType != itemType) return;
    const GroupRule* rule = row_->rule(food->itemWorking);
    if (!rule) return;
    if (food->myMainObj.get() != &gameObject()) return;
    accept(*food, *rule);
}

void LunchCompartment::accept(LunchFood& food, const GroupRule& rule) {
    eng::GameObject& piece = food.gameObject();
    eng::Transform& pt = piece.transform();
    // Set before anything else, so a second contact during the flight is turned away.
    done_ = true;

    // The disabled collider is also the sign LunchFood looks for: its drag stops moving the piece
    // and its release starts no glide home.
    if (auto* col = piece.getComponent<eng::Collider2D>()) col->setEnabled(false);
    eng::Ref<eng::GameObject> pieceRef(&piece);
    eng::Ref<LunchCompartment> self(this);
    // A tween already on the piece (the glide home of an earlier let-go) must not pull it away.
    eng::Tweens::killAll(&pt);
    eng::Tweens::move(pt, transform().position(), kFlight).setOwner(this).onComplete([self, pieceRef, rule] {
        if (LunchCompartment* c = self.get()) c->land(pieceRef, rule);
    });
    pt.setParent(rule.topLevel ? nullptr : &transform(), true);
    if (rule.rotate) pt.setRotation(transform().rotation());
    if (auto* anim = piece.getComponent<eng::Animation>()) anim->setEnabled(false);
    // Done after the change of parent, because a local scale is relative to the parent. A fixed
    // scale wins over the choice by name; there "Pasta" shrinks or grows to 0.9 and "Shushies" to
    // 1, both in 0.2 s, and other names keep their size.
    if (rule.scale) {
        pt.setLocalScale({*rule.scale, *rule.scale, 1});
    } else if (rule.scaleByName) {
        if (nameIs(piece.name, {"Pasta", "Nodle"}))
            eng::Tweens::scale(pt, 0.9f, 0.2f).setEase(eng::Ease::Linear);
        else if (piece.name == "Shushies")
            eng::Tweens::scale(pt, 1.f, 0.2f).setEase(eng::Ease::Linear);
    }
    // The outline goes now, while the finger may still be down; LunchFood would switch it off only
    // at release.
    if (auto* sr = getComponent<eng::SpriteRenderer>()) sr->setEnabled(false);
    if (auto* col = getComponent<eng::Collider2D>()) col->setEnabled(false);

    // Every compartment of the group holds the group's count; this one is counted even when the
    // scene forgot to list it.
    std::vector<LunchCompartment*> members;
    if (LunchLevel* ctrl = mainScript.get())
        if (ObjectList* list = ctrl->group(rule.working))
            for (auto& ref : *list)
                if (eng::GameObject* g = ref.get())
                    for (LunchCompartment* c : g->getComponents<LunchCompartment>())
                        if (c->level() == level_ && std::find(members.begin(), members.end(), c) == members.end())
                            members.push_back(c);
    if (std::find(members.begin(), members.end(), this) == members.end()) members.push_back(this);
    // All members count together, so whichever takes the last piece sees the full total. With
    // three compartments that each require 3, the first piece sets all three counts to 1, and the
    // third brings them to 3 and completes the group. The duplicate test above keeps a compartment
    // listed twice from counting a piece twice.
    for (LunchCompartment* c : members) c->completedTask += 1;

    // A group completes once: pieces beyond its required number count for nothing more.
    bool completedNow = !groupCounted_ && completedTask >= requiredNoOfTask;
    if (completedNow) {
        for (LunchCompartment* c : members) c->groupCounted_ = true;
        // A group that ends the first section by itself stays out of the shared counter.
        if (rule.op != SectionOp::EndFirstSection) GameManager::Instance().counter += 1;
    }

    // Runs after the counter has been raised, since the section operations compare it with their
    // threshold. Apart from EndFirstSection, an operation is called for every accepted piece, not
    // just the completing one. Landing has no branch here because land handles it.
    if (rule.op == SectionOp::EndFirstSection) {
        if (completedNow) runSection(rule.op, rule.args);
    } else if (rule.when == OpTime::Contact) {
        runSection(rule.op, rule.args);
    } else if (rule.when == OpTime::DelayedContact) {
        invoke("NextButtonAppear", kDelayedClose);
    }
}

// Even if the piece has vanished during the flight, the sound, the particles and the section
// operation still follow. Otherwise the piece loses its food component and collider, which leaves
// a plain picture that can't be picked up again.
void LunchCompartment::land(eng::Ref<eng::GameObject> pieceRef, GroupRule rule) {
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->ItemDrop);
    // The name tested is the compartment's, not the piece's.
    bool celebrate = !rule.celebrateByName || nameIs(gameObject().name, {"Ketchup", "Sauce", "Mayo", "Chilli"});
    if (LunchLevel* ctrl = mainScript.get(); ctrl && celebrate) ctrl->RandomParticleGenerator();
    if (eng::GameObject* piece = pieceRef.get()) {
        ChangeLayer(piece->getComponent<eng::SpriteRenderer>());
        for (LunchFood* f : piece->getComponents<LunchFood>()) eng::GameObject::destroy(f);
        if (auto* col = piece->getComponent<eng::Collider2D>()) eng::GameObject::destroy(col);
    }
    if (rule.when == OpTime::Landing) runSection(rule.op, rule.args);
}

// The target of the delayed call from accept. It passes zeros where the other calls pass the
// rule's own arguments.
void LunchCompartment::NextButtonAppear() {
    const int none[3] = {0, 0, 0};
    runSection(SectionOp::NextButtonAppear, none);
}

namespace {
// A template, because each level's class is registered as a type of its own while the fields live
// in the shared base.
template <class T>
void compartmentFields(eng::TypeBuilder<T>& t) {
    t.field("requiredNoOfTask", &LunchCompartment::requiredNoOfTask);
    t.field("completedTask", &LunchCompartment::completedTask);
    t.field("itemType", &LunchCompartment::itemType);
    t.field("ShowerParticles", &LunchCompartment::ShowerParticles);
    t.field("TrayChecker", &LunchCompartment::TrayChecker);
}
}  // namespace

ENG_COMPONENT(Coll_Level1, "Coll_Level1", [](auto& t) { compartmentFields(t); });
ENG_COMPONENT(Level2Coli, "Level2Coli", [](auto& t) { compartmentFields(t); });
ENG_COMPONENT(Level3Coli, "Level3Coli", [](auto& t) { compartmentFields(t); });
ENG_COMPONENT(Level4Coli, "Level4Coli", [](auto& t) { compartmentFields(t); });
ENG_COMPONENT(Level5Coli, "Level5Coli", [](auto& t) { compartmentFields(t); });
ENG_COMPONENT(Level6Coli, "Level6Coli", [](auto& t) { compartmentFields(t); });
ENG_COMPONENT(Level7Coli, "Level7Coli", [](auto& t) { compartmentFields(t); });
ENG_COMPONENT(Level8Coli, "Level8Coli", [](auto& t) { compartmentFields(t); });
ENG_COMPONENT(Level9Coli, "Level9Coli", [](auto& t) { compartmentFields(t); });
ENG_COMPONENT(Level10Coli, "Level10Coli", [](auto& t) { compartmentFields(t); });
