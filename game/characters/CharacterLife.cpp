#include "game/characters/CharacterLife.h"

#include <cmath>

#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "game/characters/CharacterManager.h"
#include "game/items/Interactable.h"
#include "game/items/ItemMover.h"
#include "game/items/PlacingObjectData.h"
#include "game/props/activities/ActivityCommon.h"
#include "game/shell/SoundManager.h"

namespace {
constexpr float kBlinkShut = 0.12f;
// The hand's arm comes up in 0.6 s; the use starts once it is up.
constexpr float kUseAfter = 0.6f;
constexpr int kBites = 3;
constexpr float kBite = 0.28f;
constexpr float kPi = 3.14159265f;

// The item standing on a hand's point, if any.
eng::GameObject* heldIn(eng::Transform* hand) {
    if (!hand || hand->childCount() == 0) return nullptr;
    eng::Transform* point = hand->child(0);
    if (!point || point->childCount() == 0) return nullptr;
    eng::GameObject& g = point->child(0)->gameObject();
    return g.getComponent<Interactable>() ? &g : nullptr;
}

// The point a character is seated on: a point of a placing area (not a bar's standing point).
eng::Transform* seatOf(CharacterManager& c) {
    if (!c.ChildOfPAO || c.isInCharacterBar) return nullptr;
    eng::Transform* point = c.transform().parent();
    eng::Transform* area = point ? point->parent() : nullptr;
    return area && area->gameObject().getComponent<PlacingObjectData>() ? point : nullptr;
}
}  // namespace

bool CharacterLife::stillInHand(const eng::Ref<eng::GameObject>& item) const {
    const eng::GameObject* g = item.get();
    return g && ItemMover::selectedItem.get() != g && g->transform().isChildOf(&transform());
}

float CharacterLife::nextRandom() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return float(seed_ >> 8) / float(1u << 24);
}

void CharacterLife::start() {
    for (char ch : gameObject().name) seed_ = seed_ * 31u + uint32_t(uint8_t(ch));
    // What it holds or sits on when the room opens is taken as it is.
    if (auto* c = getComponent<CharacterManager>()) {
        inHands_.clear();
        for (auto& h : c->arrayOfHands) inHands_.emplace_back(heldIn(h.get()));
        seat_ = seatOf(*c);
    }
    primed_ = true;
}

void CharacterLife::onEnable() { startRoutine(blinking()); }

void CharacterLife::onDisable() {
    stopAllRoutines();  // an interrupted use puts its item back through its guard
    showFace(blinkFace.get(), false);
    showFace(happyFace.get(), false);
    pleasedShows_ = 0;
}

bool CharacterLife::looksPleased() const {
    const eng::GameObject* f = happyFace.get();
    return f && f->activeSelf();
}

// A face is drawn just in front of the body it lies on, on the body's layer: hidden, it missed
// the re-layerings of the character (into the bar, onto a seat).
void CharacterLife::showFace(eng::GameObject* face, bool on) {
    if (!face || face->activeSelf() == on) return;
    if (on) {
        eng::Transform* body = face->transform().parent();
        auto* under = body ? body->gameObject().getComponent<eng::SpriteRenderer>() : nullptr;
        if (auto* sr = face->getComponent<eng::SpriteRenderer>(); sr && under) {
            sr->sortingLayerName = under->sortingLayerName;
            sr->sortingOrder = under->sortingOrder + 1;
        }
    }
    face->setActive(on);
}

eng::Routine CharacterLife::blinking() {
    for (;;) {
        co_await eng::wait(blinkEvery * (0.5f + nextRandom()));
        if (looksPleased()) continue;  // happy eyes are already closed
        showFace(blinkFace.get(), true);
        co_await eng::wait(kBlinkShut);
        showFace(blinkFace.get(), false);
    }
}

eng::Routine CharacterLife::pleased(float seconds) {
    ++pleasedShows_;
    showFace(blinkFace.get(), false);
    showFace(happyFace.get(), true);
    co_await eng::wait(seconds);
    // A later show keeps the face up until its own time is over.
    if (--pleasedShows_ == 0) showFace(happyFace.get(), false);
}

void CharacterLife::update() {
    auto* c = getComponent<CharacterManager>();
    if (!c || !primed_) return;

    bool held = ItemMover::selectedItem.get() == &gameObject();
    if (held && !held_) startRoutine(pleased(pleasedFor));  // the mover says its voice line
    held_ = held;

    eng::Transform* seat = seatOf(*c);
    if (seat && seat != seat_.get() && !held) {
        if (happyVoice) SoundManager::Effect(happyVoice);
        startRoutine(pleased(pleasedFor));
    }
    seat_ = seat;

    if (inHands_.size() != c->arrayOfHands.size()) inHands_.resize(c->arrayOfHands.size());
    for (size_t i = 0; i < c->arrayOfHands.size(); ++i) {
        eng::GameObject* now = heldIn(c->arrayOfHands[i].get());
        if (now && now != inHands_[i].get() && now->getComponent<HandUse>()) startRoutine(useInHand(now));
        inHands_[i] = now;
    }
}

eng::Routine CharacterLife::useInHand(eng::Ref<eng::GameObject> itemRef) {
    co_await eng::wait(kUseAfter);
    eng::GameObject* item = itemRef.get();
    auto* it = item ? item->getComponent<Interactable>() : nullptr;
    auto* use = item ? item->getComponent<HandUse>() : nullptr;
    // Gone from the hand meanwhile (taken, or the character was put down and let go of it).
    if (!it || !use || !item->transform().parent() || !item->transform().isChildOf(&transform())) co_return;

    ++used_;
    eng::Ref<Interactable> itRef(it);
    const eng::Vec3 scale = item->transform().localScale();
    const eng::Quat rot = item->transform().localRotation();
    // Whatever ends this use, the item is whole again and can be taken: an eaten one goes back
    // where it started, a sipped or played one stays in the hand as it was.
    const bool eats = use->use == HandUseKind::eat;
    eng::Ref<eng::Transform> mine(&transform());
    activity::Finally restore([itRef, mine, scale, rot, eats] {
        Interactable* i = itRef.get();
        eng::Transform* me = mine.get();
        // Taken back mid-use: the carry has it (and has set its size and turn); nothing to undo.
        if (!i || !me || ItemMover::selectedItem.get() == &i->gameObject() || !i->transform().isChildOf(me)) return;
        eng::Tweens::killAll(&i->transform(), false);
        if (eats) {
            i->ResetMe();
        } else {
            i->transform().setLocalScale(scale);
            i->transform().setLocalRotation(rot);
        }
    });
    std::shared_ptr<eng::AudioClip> sound = use->sound;
    startRoutine(pleased(eats ? kBites * kBite + 0.4f : 1.4f));

    eng::Transform& t = item->transform();
    eng::Ref<eng::Transform> tref(&t);
    const eng::Vec3 e = rot.eulerAngles();
    switch (use->use) {
        case HandUseKind::eat:
            for (int b = 1; b <= kBites; ++b) {
                if (sound) SoundManager::Effect(sound);
                float left = 1.f - 0.28f * float(b);
                eng::Tweens::scale(t, scale * left, kBite * 0.5f).setEase(eng::Ease::OutBack).setOwner(this);
                co_await eng::wait(kBite);
                if (!stillInHand(itemRef)) co_return;
            }
            eng::Tweens::scale(t, scale * 0.01f, 0.15f).setOwner(this);
            co_await eng::wait(0.2f);
            if (!stillInHand(itemRef)) co_return;
            break;
        case HandUseKind::sip:
            for (int s = 0; s < 2; ++s) {
                if (sound) SoundManager::Effect(sound);
                eng::Tweens::localRotate(t, {e.x, e.y, e.z + 35.f}, 0.25f).setOwner(this);
                co_await eng::wait(0.45f);
                if (!stillInHand(itemRef)) co_return;
                eng::Tweens::localRotate(t, e, 0.2f).setOwner(this);
                co_await eng::wait(0.25f);
                if (!stillInHand(itemRef)) co_return;
            }
            break;
        case HandUseKind::play:
            if (sound) SoundManager::Effect(sound);
            eng::Tweens::floatTo(
                &t, [] { return 0.f; },
                [tref, e](float p) {
                    if (eng::Transform* tr = tref.get())
                        tr->setLocalEulerAngles({e.x, e.y, e.z + 14.f * std::sin(p * 4.f * 2.f * kPi)});
                },
                1.f, 1.2f)
                .setEase(eng::Ease::Linear)
                .setOwner(this);
            co_await eng::wait(1.25f);
            break;
    }
    // `restore` runs as the routine ends: the eaten item goes home, the others settle as they were.
    if (eats) {
        Interactable* i = itRef.get();
        restore.disarm();
        if (i) {
            eng::Tweens::killAll(&i->transform(), false);
            i->ResetMe();
            // It pops back into view where it started.
            eng::Vec3 full = i->transform().localScale();
            i->transform().setLocalScale(full * 0.2f);
            eng::Tweens::scale(i->transform(), full, 0.25f).setEase(eng::Ease::OutBack);
        }
    }
}

ENG_COMPONENT(HandUse, "HandUse", [](auto& t) {
    t.field("use", &HandUse::use);
    t.field("sound", &HandUse::sound);
});

ENG_COMPONENT(CharacterLife, "CharacterLife", [](auto& t) {
    t.field("blinkFace", &CharacterLife::blinkFace);
    t.field("happyFace", &CharacterLife::happyFace);
    t.field("happyVoice", &CharacterLife::happyVoice);
    t.field("blinkEvery", &CharacterLife::blinkEvery);
    t.field("pleasedFor", &CharacterLife::pleasedFor);
});
