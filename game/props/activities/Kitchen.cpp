/*
 * Runs the kitchen's working props: a juicer with its jug and glasses, an oven, a fire place and a
 * bubble machine. The juicer turns a fruit into a full jug. While a glass touches the jug's
 * trigger, CollisionForJuiceMachine then calls FillMe() on the glass and EmptyMe() on the jug in
 * step, until either reports itself done through isFilled or isEmpty. Oven and fire are polled in
 * update(): what lies on their placing spots decides whether a press or a lighter has any effect.
 * The registration blocks at the end bind fields by name and list the state kept between visits.
 */
#include "game/props/activities/Kitchen.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "game/core/GameManager.h"
#include "game/items/ItemMover.h"
#include "game/shell/SoundManager.h"

namespace {
// Only the first child counts: if child 0 has no Interactable the result is null, even when a
// later child has one.
Interactable* firstItemOn(const eng::Transform* spot) {
    if (!spot || spot->childCount() == 0) return nullptr;
    return spot->child(0)->gameObject().getComponent<Interactable>();
}
SoundManager* sound() { return SoundManager::instance.get(); }
eng::SpriteRenderer* rendererOf(const eng::Ref<eng::GameObject>& g) {
    return g ? g->getComponent<eng::SpriteRenderer>() : nullptr;
}
// The fruit kinds by the fruit's tag.
int fruitKind(const eng::GameObject& fruit, int previous) {
    // The position in this list is the index into jucieLayeimages, jucieGlassLayerimages and
    // ParticleColor, so those lists must keep the same order: "Orange" gives 2 and selects entry 2
    // of each.
    static const char* kTags[] = {"Apple", "Banana", "Orange", "Melon"};
    for (int i = 0; i < 4; ++i)
        if (fruit.compareTag(kTags[i])) return i;
    // An unknown tag keeps the kind of the last fruit, so the juice still gets a picture if one
    // was chosen before.
    return previous;
}
// Bounds-checked lookup. The sign is tested before the cast, because -1 as size_t would become a
// huge index. The pointer refers into the vector and lasts only until the vector changes.
template <class T>
const T* at(const std::vector<T>& v, int i) {
    return i >= 0 && size_t(i) < v.size() ? &v[size_t(i)] : nullptr;
}
}  // namespace

// ---------------- JucierMachine ----------------

void JucierMachine::start() {
    myCollider = getComponent<eng::BoxCollider2D>();
    isEmpty = true;
}

Interactable* JucierMachine::jug() const { return firstItemOn(myChild.get()); }
Interactable* JucierMachine::fruit() const { return firstItemOn(JucierChild.get()); }

// The press area belongs to the object JUG hangs under, not to JUG itself, which is the part
// StartFilling() tilts.
eng::BoxCollider2D* JucierMachine::jugBox() const {
    eng::GameObject* j = JUG.get();
    eng::Transform* p = j ? j->transform().parent() : nullptr;
    return p ? p->gameObject().getComponent<eng::BoxCollider2D>() : nullptr;
}

float JucierMachine::juiceLevel() const {
    eng::SpriteRenderer* r = rendererOf(juiceLayer);
    return r ? activity::levelOf(*r) : 0;
}

std::shared_ptr<eng::Sprite> JucierMachine::glassJuiceSprite() const {
    auto* s = at(jucieGlassLayerimages, setLayer);
    return s ? *s : nullptr;
}

// Only enabled boxes are offered. startJuicing() disables myCollider, so the machine's own area
// drops out while it runs and the jug's box stays.
void JucierMachine::touchAreas(std::vector<eng::Bounds2D>& out) const {
    if (eng::BoxCollider2D* col = myCollider.get(); col && col->isActiveAndEnabled()) out.push_back(col->bounds());
    if (eng::BoxCollider2D* box = jugBox(); box && box->isActiveAndEnabled()) out.push_back(box->bounds());
}

void JucierMachine::update() {
    // A popup holds the screen: a press on it is not a press on the machine behind it.
    if (eng::Input::getMouseButtonDown(0) && !GameManager::Instance().ForUI) {
        eng::Vec3 p;
        if (activity::pointerWorld(p)) {
            eng::BoxCollider2D* col = myCollider.get();
            Interactable* j = jug();
            Interactable* f = fruit();
            // Juicing needs a jug and a fruit in place, an empty jug and no run in progress.
            // Without the isEmpty test a new fruit would replace juice that has not been poured
            // out yet.
            if (col && eng::TouchArea::pressGoesTo(*this, col->bounds(), p.xy()) && j && f && isEmpty && !juicing_)
                startJuicing(*j, *f);
            if (eng::BoxCollider2D* box = jugBox(); box && eng::TouchArea::pressGoesTo(*this, box->bounds(), p.xy()))
                if (eng::GameObject* spout = JUGCollider.get()) spout->setActive(true);
        }
    }
    // The release is handled even while a popup is up, unlike the press, so a popup opening in
    // mid-press does not stop the spout from being switched off here.
    if (eng::Input::getMouseButtonUp(0)) {
        eng::Vec3 p;
        eng::BoxCollider2D* box = jugBox();
        if (box && activity::pointerWorld(p) && eng::TouchArea::grow(box->bounds()).contains(p))
            if (eng::GameObject* spout = JUGCollider.get()) spout->setActive(false);
    }
}

void JucierMachine::startJuicing(Interactable& jugItem, Interactable& fruitItem) {
    eng::SpriteRenderer* layer = rendererOf(juiceLayer);
    // Nothing has been changed yet at this point, so leaving here needs no undoing.
    if (!layer) return;
    juicing_ = true;
    if (auto* c = myCollider.get()) c->setEnabled(false);
    if (SoundManager* sm = sound()) sm->PlayEffect(JucierSound);

    // The jug is set to its full level at once but fully transparent; the tween below then fades
    // the juice in over two seconds instead of raising it.
    layer->color = {1, 1, 1, 0};
    activity::setLevel(*layer, kJugFull);
    setLayer = fruitKind(fruitItem.gameObject(), setLayer);
    if (auto* s = at(jucieLayeimages, setLayer)) layer->sprite = *s;

    if (auto* b = button.get()) b->flipX = true;
    // Shared ownership ties the hold to the tween: the completion callback carries a copy, so the
    // hold outlives this function and goes when the callback is destroyed.
    auto jugHold = std::make_shared<activity::DragHold>(&jugItem);
    if (KitchenLocker* cap = Cap.get()) {
        // Close first, then disable: the lid stays shut during the run, and machineBack enables it
        // again.
        closeLocker(*cap);
        cap->setEnabled(false);
    }

    // However the juicing ends, the machine is usable again and its lid works.
    eng::Ref<JucierMachine> self(this);
    // The callback below holds the copy of this guard that survives the function, so the restore
    // runs when the callback is destroyed, whether the tween completed or was dropped. The weak
    // self covers a machine that is gone by then.
    auto machineBack = std::make_shared<activity::Finally>([self] {
        JucierMachine* m = self.get();
        if (!m) return;
        m->juicing_ = false;
        if (auto* b = m->button.get()) b->flipX = false;
        if (KitchenLocker* cap = m->Cap.get()) cap->setEnabled(true);
        if (auto* c = m->myCollider.get()) c->setEnabled(true);
    });
    eng::Ref<Interactable> fruitRef(&fruitItem);
    eng::Tweens::color(*layer, *layer, {1, 1, 1, 1}, 2.f).setOwner(this).onComplete([self, fruitRef, jugHold, machineBack] {
        JucierMachine* m = self.get();
        if (!m) return;
        if (Interactable* f = fruitRef.get()) f->ResetMe();
        // Cleared only on completion. A run cut short leaves isEmpty true, so the machine accepts
        // another press with the fruit still in place.
        m->isEmpty = false;
        if (auto* ps = m->pouring.get())
            if (auto* c = at(m->ParticleColor, m->setLayer)) ps->startColor = *c;
    });
}

void JucierMachine::StartFilling() {
    if (isEmpty) return;
    eng::GameObject* j = JUG.get();
    if (!j) return;
    // The earlier tilt is dropped first, otherwise two tweens would turn the jug towards different
    // angles. The particles start only once the jug has reached -89 degrees.
    tilt_.kill();
    eng::Ref<JucierMachine> self(this);
    tilt_ = eng::Tweens::rotate(j->transform(), {0, 0, -89}, 0.2f).onComplete([self] {
        if (JucierMachine* m = self.get())
            if (auto* ps = m->pouring.get()) ps->play();
    });
}

void JucierMachine::StopFilling() {
    if (auto* ps = pouring.get()) ps->stop();
    eng::GameObject* j = JUG.get();
    if (!j) return;
    tilt_.kill();
    tilt_ = eng::Tweens::rotate(j->transform(), {0, 0, 0}, 0.1f);
}

void JucierMachine::EmptyMe() {
    eng::SpriteRenderer* r = rendererOf(juiceLayer);
    if (!r) return;
    float h = activity::levelOf(*r);
    // The level falls by 0.1 per second, the rate at which FillMe() raises the glass. From 0.05
    // with a delta of 0.02, each call takes 0.002, so zero comes after about 25 calls. isEmpty is
    // set by the call after that, which finds nothing left.
    if (h > 0)
        activity::setLevel(*r, std::max(0.f, h - 0.1f * eng::Time::deltaTime()));
    else
        isEmpty = true;
}

// ---------------- CollisionForJuiceMachine ----------------

void CollisionForJuiceMachine::onTriggerEnter2D(eng::Collider2D& other) {
    JucierMachine* jm = JM.get();
    auto* glass = other.gameObject().getComponent<FillingGlass>();
    if (!jm || !glass || !other.gameObject().compareTag("Glass")) return;
    if (!gameObject().activeSelf() || jm->isEmpty || glass->isFilled) return;
    // The glass takes the juice picture of the current fruit before its level rises, so it never
    // fills with the look of an earlier drink. A missing picture leaves the old one.
    if (auto* layer = glass->MyFillingLayer.get())
        if (auto s = jm->glassJuiceSprite()) layer->sprite = s;
    jm->StartFilling();
}

void CollisionForJuiceMachine::onTriggerStay2D(eng::Collider2D& other) {
    JucierMachine* jm = JM.get();
    auto* glass = other.gameObject().getComponent<FillingGlass>();
    if (!jm || !glass || !other.gameObject().compareTag("Glass")) return;
    // Checked on every contact step, because either limit can be reached while the glass stays in
    // place: the jug runs dry or the glass is full.
    if (jm->isEmpty || glass->isFilled) {
        jm->StopFilling();
    } else {
        glass->FillMe();
        jm->EmptyMe();
    }
}

void CollisionForJuiceMachine::onTriggerExit2D(eng::Collider2D& other) {
    JucierMachine* jm = JM.get();
    if (jm && other.gameObject().compareTag("Glass")) jm->StopFilling();
}

// ---------------- FillingGlass ----------------

void FillingGlass::FillMe() {
    if (isFilled) return;
    eng::SpriteRenderer* r = MyFillingLayer.get();
    if (!r) return;
    float h = activity::levelOf(*r);
    // Clamped to kFull, so a long frame cannot overfill the glass. isFilled follows on the next
    // call, once the level is found at its limit.
    if (h < kFull)
        activity::setLevel(*r, std::min(kFull, h + 0.1f * eng::Time::deltaTime()));
    else
        isFilled = true;
}

void FillingGlass::ResetMe() {
    isFilled = false;
    if (auto* r = MyFillingLayer.get()) activity::setLevel(*r, 0);
}

// ---------------- ForBaking ----------------

void ForBaking::start() {
    if (!myCollider) myCollider = getComponent<eng::BoxCollider2D>();
    // The oven cannot be pressed until update() finds something inside behind a closed door.
    if (auto* c = myCollider.get()) c->setEnabled(false);
    if (auto* ch = Chicken.get()) ch->color = {1, 1, 1, 0};
    hasChild = isTapped = startBaking = false;
}

void ForBaking::onDisable() {
    // A disabled component gets no release event through update(), so claims taken by a press
    // still held are given back here.
    claims_.releaseClaims();
    isTapped = false;
    // Stopped mid-bake: the door must not stay inert.
    if (startBaking)
        if (KitchenLocker* door = ovenDoor.get()) door->setEnabled(true);
}

void ForBaking::touchAreas(std::vector<eng::Bounds2D>& out) const {
    if (eng::BoxCollider2D* col = myCollider.get(); col && col->isActiveAndEnabled()) out.push_back(col->bounds());
}

void ForBaking::update() {
    KitchenLocker* door = ovenDoor.get();
    eng::Transform* spot = OvenPlacingArea.get();
    bool inside = spot && spot->childCount() > 0;
    bool closed = door && lockerIsClosed(*door);
    eng::BoxCollider2D* col = myCollider.get();
    // Acts only on the change, not on each frame. Run every frame, it would switch the collider
    // back on during a bake, undoing the disable made when the oven was pressed.
    if (!hasChild && inside && closed) {
        hasChild = true;
        if (col) col->setEnabled(true);
        isTapped = false;
    } else if (hasChild && (!inside || !closed)) {
        hasChild = false;
        if (col) col->setEnabled(false);
    }

    if (col && activity::pressedOn(*this, col->bounds())) {
        if (GameManager::Instance().ForUI) return;
        // Held from the press until the button goes up, wherever the pointer is by then;
        // onDisable() is the other way out.
        claims_.takeClaims(true, true);
        isTapped = true;
        eng::Log::debug("Here");
        // The door is inert for the whole bake, so it cannot be opened before the picture is
        // swapped.
        if (door) door->setEnabled(false);
        col->setEnabled(false);
        startBaking = true;
    }
    if (eng::Input::getMouseButtonUp(0) && isTapped) {
        claims_.releaseClaims();
        isTapped = false;
    }

    if (startBaking) {
        eng::SpriteRenderer* overlay = Chicken.get();
        // The overlay's alpha is the bake timer: at 0.25 per second, going from 0 to 1 takes four
        // seconds. Without an overlay the bake finishes in the same update that started it.
        if (overlay && overlay->color.a < 1) {
            overlay->color.a = std::min(1.f, overlay->color.a + 0.25f * eng::Time::deltaTime());
        } else {
            startBaking = false;
            if (door) door->setEnabled(true);
            if (col) col->setEnabled(true);
            // Looked up again at the end, since the food present at the start may have left the
            // spot. The sprite goes to whatever is first there.
            if (spot && spot->childCount() > 0)
                if (auto* sr = spot->child(0)->gameObject().getComponent<eng::SpriteRenderer>()) sr->sprite = BakedChicken;
            // The overlay is cleared in the same step as the sprite swap, so the baked picture
            // takes over without a visible gap and the next bake starts from 0.
            if (overlay) overlay->color.a = 0;
            // With the door no longer closed, the next update() clears hasChild and disables the
            // collider; another bake needs the door shut again.
            if (door) openLocker(*door);
        }
    }
}

// ---------------- ForFireArea ----------------

void ForFireArea::start() { HasWood = CanBurn = false; }

void ForFireArea::update() {
    // A fire burns its wood: with every piece taken away it goes out, and nothing is left to light
    // until wood is put there again.
    bool woodThere = false;
    for (auto& spot : checkForChild) woodThere = woodThere || (spot && spot->transform().childCount() > 0);
    if (!woodThere) {
        HasWood = CanBurn = false;
        if (eng::ParticleSystem* f = Fire.get(); f && f->isEmitting()) f->stop();
        return;
    }
    // Readiness takes two updates: the first sees wood and sets HasWood below, the second turns
    // that into CanBurn. A lighter has no effect before then.
    if (HasWood && !CanBurn) {
        CanBurn = true;
        eng::Log::debug("left Here");
    }
    if (!HasWood) {
        for (auto& spot : checkForChild) {
            if (spot && spot->transform().childCount() > 0) {
                HasWood = true;
                eng::Log::debug("right Here");
                break;
            }
        }
    }
}

void ForFireArea::onTriggerEnter2D(eng::Collider2D& other) {
    // Entering does not look at whether the fire already burns, so bringing the lighter in again
    // replays the effect and its sound once CanBurn is back.
    if (!other.gameObject().compareTag("Lighter") || !CanBurn) return;
    light();
}

// A lighter that was already touching the fire place when the wood went in (it was left lying in
// front of it) never enters it anew: held there by the child, it lights the fire all the same, once.
void ForFireArea::onTriggerStay2D(eng::Collider2D& other) {
    if (!CanBurn || !other.gameObject().compareTag("Lighter") || ItemMover::selectedItem.get() != &other.gameObject()) return;
    // CanBurn alone would not stop repeats: light() clears it, but with the wood still there
    // update() sets it again two updates later. The emitting test keeps a held lighter from
    // relighting the fire on every contact step.
    if (eng::ParticleSystem* f = Fire.get(); !f || f->isEmitting()) return;  // already burning
    light();
}

void ForFireArea::light() {
    eng::Log::debug("Here");
    if (auto* f = Fire.get()) f->play();
    if (SoundManager* sm = sound()) sm->PlayEffect(FireSound);
    // Both flags start over; update() rebuilds them from the wood that is still there.
    HasWood = false;
    CanBurn = false;
}

// ---------------- ForBublleMachine ----------------

void ForBublleMachine::onTriggerEnter2D(eng::Collider2D& other) {
    eng::ParticleSystem* ps = myBubbles.get();
    if (!ps) return;
    // Any other tag leaves the current colour as it is.
    const eng::GameObject& g = other.gameObject();
    if (g.compareTag("Blue"))
        ps->startColor = BlueColor;
    else if (g.compareTag("Red"))
        ps->startColor = RedColor;
    else if (g.compareTag("Purple"))
        ps->startColor = PurpleColor;
    else if (g.compareTag("Green"))
        ps->startColor = GreenColor;
}

// ---------------- registration ----------------

ENG_COMPONENT(JucierMachine, "JucierMachine", [](auto& t) {
    // Names and members are paired by hand here, unusual spellings included, so a renamed member
    // needs its entry looked at too.
    t.field("myChild", &JucierMachine::myChild);
    t.field("JucierChild", &JucierMachine::JucierChild);
    t.field("button", &JucierMachine::button);
    t.field("Cap", &JucierMachine::Cap);
    t.field("juiceLayer", &JucierMachine::juiceLayer);
    t.field("JUG", &JucierMachine::JUG);
    t.field("JUGCollider", &JucierMachine::JUGCollider);
    t.field("jucieLayeimages", &JucierMachine::jucieLayeimages);
    t.field("jucieGlassLayerimages", &JucierMachine::jucieGlassLayerimages);
    t.field("ParticleColor", &JucierMachine::ParticleColor);
    t.field("setLayer", &JucierMachine::setLayer);
    t.field("isEmpty", &JucierMachine::isEmpty);
    t.field("pouring", &JucierMachine::pouring);
    t.field("JucierSound", &JucierMachine::JucierSound);
    t.keep("isEmpty", &JucierMachine::isEmpty);  // kept between visits: juice in the jug or not
});
ENG_COMPONENT(CollisionForJuiceMachine, "CollisionForJuiceMachine", [](auto& t) {
    t.field("JM", &CollisionForJuiceMachine::JM);
});
ENG_COMPONENT(FillingGlass, "FillingGlass", [](auto& t) {
    t.field("MyFillingLayer", &FillingGlass::MyFillingLayer);
    t.field("isFilled", &FillingGlass::isFilled);
    t.keep("isFilled", &FillingGlass::isFilled);  // kept between visits (its level is the glass's picture)
});
// No state is kept for the oven: start() clears the flags and the overlay, and update() works out
// hasChild again from the contents and the door.
ENG_COMPONENT(ForBaking, "ForBaking", [](auto& t) {
    t.field("OvenPlacingArea", &ForBaking::OvenPlacingArea);
    t.field("BakedChicken", &ForBaking::BakedChicken);
    t.field("ovenDoor", &ForBaking::ovenDoor);
    t.field("myCollider", &ForBaking::myCollider);
    t.field("Chicken", &ForBaking::Chicken);
});
ENG_COMPONENT(ForFireArea, "ForFireArea", [](auto& t) {
    t.field("checkForChild", &ForFireArea::checkForChild);
    t.field("Fire", &ForFireArea::Fire);
    t.field("FireSound", &ForFireArea::FireSound);
    // Kept between visits: the fire burning.
    t.template keep<bool>(
        "burning", [](const ForFireArea& f) { return f.Fire && f.Fire->isPlaying(); },
        [](ForFireArea& f, const bool& on) {
            // Only a difference is acted on, so a fire already in the wanted state is not
            // restarted. HasWood and CanBurn are not stored; update() derives them, and puts out a
            // restored fire that has no wood.
            if (eng::ParticleSystem* p = f.Fire.get()) {
                if (on && !p->isPlaying()) p->play();
                if (!on && p->isPlaying()) p->stop();
            }
        });
});
ENG_COMPONENT(ForBublleMachine, "ForBublleMachine", [](auto& t) {
    t.field("myBubbles", &ForBublleMachine::myBubbles);
    t.field("BlueColor", &ForBublleMachine::BlueColor);
    t.field("RedColor", &ForBublleMachine::RedColor);
    t.field("PurpleColor", &ForBublleMachine::PurpleColor);
    t.field("GreenColor", &ForBublleMachine::GreenColor);
    // Kept between visits: the colour of the bubbles.
    t.template keep<eng::Color>(
        "bubbleColor", [](const ForBublleMachine& b) { return b.myBubbles ? b.myBubbles->startColor : eng::Color{1, 1, 1, 1}; },
        [](ForBublleMachine& b, const eng::Color& c) {
            // A machine without a particle system stores white, and restoring it changes nothing.
            if (eng::ParticleSystem* p = b.myBubbles.get()) p->startColor = c;
        });
});
