/*
 * Runs the tray level from opening a tray to shutting the lid. callLunch turns method names into
 * calls: TraysButtonPress picks a tray and shows its food, and update then looks for a touched
 * piece and hands it to collect. collect ticks the checklist, sends the piece into the box through
 * flyIntoBox and, at the required count, schedules Delay, which enables the cap for CapPressed.
 * trayNo ties these steps together: it indexes Trays, lunch, boxPlaces and boxFills alike, so the
 * four lists must keep the same order. The codec at the top stores a tray's two lists as JSON.
 */
#include "game/lunchbox/TrayLevel.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameManager.h"
#include "game/lunchbox/LevelHandler.h"
#include "game/lunchbox/LunchLevel.h"
#include "game/shell/SoundManager.h"

using eng::GameObject;
using eng::Ref;

namespace eng {
// An unknown key throws, so a misspelt one is reported instead of leaving its list silently
// unfilled; a missing key leaves that list as it was. A new list in Trays needs a line here, in
// write and in remap.
void FieldCodec<::Trays>::read(const Json& j, ::Trays& v, FieldReader& r) {
    if (!j.is_object()) throw FieldError("{\"ItemsInGrid\": [...], \"ItemsInsideTray\": [...]}");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "ItemsInGrid") FieldCodec<std::vector<Ref<GameObject>>>::read(*it, v.ItemsInGrid, r);
        else if (it.key() == "ItemsInsideTray") FieldCodec<std::vector<Ref<GameObject>>>::read(*it, v.ItemsInsideTray, r);
        else throw FieldError("only the keys \"ItemsInGrid\" and \"ItemsInsideTray\" (not \"" + it.key() + "\")");
    }
}
Json FieldCodec<::Trays>::write(const ::Trays& v, FieldWriter& w) {
    Json o = Json::object();
    o["ItemsInGrid"] = FieldCodec<std::vector<Ref<GameObject>>>::write(v.ItemsInGrid, w);
    o["ItemsInsideTray"] = FieldCodec<std::vector<Ref<GameObject>>>::write(v.ItemsInsideTray, w);
    return o;
}
void FieldCodec<::Trays>::remap(::Trays& v, const RefRemap& m) {
    FieldCodec<std::vector<Ref<GameObject>>>::remap(v.ItemsInGrid, m);
    FieldCodec<std::vector<Ref<GameObject>>>::remap(v.ItemsInsideTray, m);
}
}  // namespace eng

namespace {
// Matches the state name or the clip's own name; false without an animation or a clip, so callers
// need no null test.
bool clipIs(const eng::Animation* a, const char* name) {
    return a && a->clip && (a->clip->stateName() == name || a->clip->name() == name);
}
void playClip(eng::Animation* a, const char* name) {
    if (a) a->play(name);
}
}  // namespace

// ---- TraysController ----

void TraysController::Tray() { TrayType = ControllerTray::IdelTray; }

void TraysController::awake() {
    // The lambda holds a Ref, not the bare pointer, so a call that comes after the component is
    // gone does nothing.
    Ref<TraysController> self(this);
    registerInvokable("Tray", [self] {
        if (TraysController* t = self.get()) t->Tray();
    });
}

bool TraysController::callLunch(const std::string& method, int) {
    if (method != "Tray") return false;
    Tray();
    return true;
}

// ---- Level1 ----

void Level1::awake() {
    // collect schedules this by the same string, so the two names must change together.
    Ref<Level1> self(this);
    registerInvokable("Delay", [self] {
        if (Level1* l = self.get()) l->Delay();
    });
}

void Level1::start() {
    // The order goes on the Canvas of the tray's parent; a tray without a parent or without that
    // Canvas is left alone.
    for (auto& t : Trays) {
        GameObject* tray = t.get();
        if (!tray || !tray->parent()) continue;
        if (auto* canvas = tray->parent()->getComponent<eng::Canvas>()) canvas->sortingOrder = 16;
    }
}

// Collected pieces have already been erased from ItemsInsideTray, so they stay visible in the box
// when the trays are hidden.
void Level1::hideAllItems() {
    for (auto& rec : lunch)
        for (auto& item : rec.ItemsInsideTray)
            if (GameObject* g = item.get()) g->setActive(false);
}

// Works as a toggle: a press on a tray marked IdelTray opens it, a press in any other state closes
// it. Whatever tray was open is sent back first, so its food is hidden before the new tray's food
// is shown.
void Level1::TraysButtonPress(int TrayNumber) {
    if (TrayNumber < 0 || TrayNumber >= int(Trays.size()) || !Trays[size_t(TrayNumber)]) {
        eng::Log::warning("Level1: no tray " + std::to_string(TrayNumber));
        return;
    }
    trayNo = TrayNumber;
    for (auto& t : Trays) {
        GameObject* tray = t.get();
        auto* anim = tray ? tray->getComponent<eng::Animation>() : nullptr;
        // The clip, not TrayType, tells which tray is out. TrayType of another tray is not changed
        // here; it becomes IdelTray again when Tray() is called on it.
        if (clipIs(anim, "TrayAnim")) {
            playClip(anim, "TrayBackAnim");
            hideAllItems();
        }
    }
    GameObject* pressed = Trays[size_t(trayNo)].get();
    auto* ctrl = pressed->getComponent<TraysController>();
    auto* anim = pressed->getComponent<eng::Animation>();
    if (ctrl && ctrl->TrayType == ControllerTray::IdelTray) {
        ctrl->TrayType = ControllerTray::ActiveTray;
        playClip(anim, "TrayAnim");
        if (trayNo < int(lunch.size())) {
            for (auto& item : lunch[size_t(trayNo)].ItemsInsideTray)
                if (GameObject* g = item.get()) g->setActive(true);
            // Counts down with the checklist. Ticked entries are erased, so reopening a tray
            // starts from what is left: three entries with one ticked give 2.
            hitCount = int(lunch[size_t(trayNo)].ItemsInGrid.size());
        }
    } else {
        if (ctrl) ctrl->TrayType = ControllerTray::IdelTray;
        playClip(anim, "TrayBackAnim");
        hideAllItems();
    }
}

void Level1::update() {
    // Nothing here limits a press to one piece: as long as the button is reported down, each frame
    // can collect another.
    if (!eng::Input::getMouseButton() || GameManager::Instance().ForUI) return;
    if (taskCount >= requiredTask) return;
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    eng::Vec3 m = eng::Input::mousePosition();
    eng::Vec3 p = cam->screenToWorldPoint({m.x, m.y, 0});
    eng::Collider2D* hit = eng::Physics2D::overlapPoint({p.x, p.y}, eng::Layers::defaultRaycastLayers());
    auto* sr = hit ? hit->gameObject().getComponent<eng::SpriteRenderer>() : nullptr;
    // An exact hit on an untagged sprite ends the search even if collect refuses it, so the wider
    // margin test cannot pick a neighbour instead.
    if (hit && hit->gameObject().compareTag("Untagged") && sr && sr->bounds().contains({p.x, p.y, 0})) {
        collect(hit->gameObject());
        return;
    }
    if (GameObject* near = pieceByMargin({p.x, p.y, 0})) collect(*near);
}

// The open tray's pieces that can still be collected, with their pictures.
void Level1::touchAreas(std::vector<eng::Bounds2D>& out) const {
    // Nothing is reported once the required count is reached, in step with update, which ignores
    // presses from then on.
    if (trayNo < 0 || trayNo >= int(lunch.size()) || taskCount >= requiredTask) return;
    for (const Ref<GameObject>& r : lunch[size_t(trayNo)].ItemsInsideTray) {
        GameObject* g = r.get();
        auto* col = g && g->activeInHierarchy() ? g->getComponent<eng::Collider2D>() : nullptr;
        auto* sr = g ? g->getComponent<eng::SpriteRenderer>() : nullptr;
        if (col && col->isActiveAndEnabled() && sr) out.push_back(sr->bounds());
    }
}

// A press beside every piece's own picture: the piece drawn in front whose finger-sized area
// holds it.
GameObject* Level1::pieceByMargin(eng::Vec3 p) const {
    // TraysButtonPress checks its number against Trays, not lunch, so trayNo can lie beyond this
    // list.
    if (trayNo < 0 || trayNo >= int(lunch.size())) return nullptr;
    GameObject* best = nullptr;
    eng::DrawnFront bestFront;
    for (const Ref<GameObject>& r : lunch[size_t(trayNo)].ItemsInsideTray) {
        GameObject* g = r.get();
        auto* col = g && g->activeInHierarchy() ? g->getComponent<eng::Collider2D>() : nullptr;
        auto* sr = g ? g->getComponent<eng::SpriteRenderer>() : nullptr;
        if (!col || !col->isActiveAndEnabled() || !sr || !g->compareTag("Untagged")) continue;
        if (!eng::TouchArea::grow(sr->bounds()).contains(p)) continue;
        eng::DrawnFront f = eng::DrawnFront::of(*g);
        // The comparison is strict, so of two pieces drawn equally far in front the earlier in the
        // list wins.
        if (!best || bestFront < f) {
            best = g;
            bestFront = f;
        }
    }
    return best;
}

// Takes one piece out of the open tray. Erasing it from the list is what keeps it from being
// counted twice, hidden with the tray or offered as a touch area again.
void Level1::collect(GameObject& item) {
    if (trayNo < 0 || trayNo >= int(lunch.size())) return;
    auto& rec = lunch[size_t(trayNo)];
    auto it = std::find_if(rec.ItemsInsideTray.begin(), rec.ItemsInsideTray.end(),
                           [&](const Ref<GameObject>& r) { return r.get() == &item; });
    if (it == rec.ItemsInsideTray.end()) return;  // not a piece of the open tray
    if (auto* col = item.getComponent<eng::Collider2D>()) col->setEnabled(false);
    if (auto* sr = item.getComponent<eng::SpriteRenderer>()) sr->color = {1, 1, 1, 1};
    // Must come before flyIntoBox, which recognises a tray's last piece by this list being empty.
    // `item` stays valid, since it refers to the object and not to the list's entry.
    rec.ItemsInsideTray.erase(it);
    eng::Tweens::punchScale(item.transform(), {1.1f, 1.1f, 1}, 0.2f, 10, 1.f);
    flyIntoBox(item, trayNo);
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(tapSound);
    // Ticks from the end of the list: with three entries hitCount goes from 3 to 2 and entry 2 is
    // hidden and erased. A tray with fewer entries than pieces just stops ticking.
    if (hitCount > 0 && hitCount <= int(rec.ItemsInGrid.size())) {
        hitCount -= 1;
        if (GameObject* entry = rec.ItemsInGrid[size_t(hitCount)].get()) entry->setActive(false);
        rec.ItemsInGrid.erase(rec.ItemsInGrid.begin() + hitCount);
    }
    taskCount += 1;
    // Equality makes this happen once, as update collects nothing more at the full count.
    // requiredTask has to be at least 1: with 0, update returns before any piece is collected and
    // Delay is not scheduled.
    if (taskCount == requiredTask) {
        eng::Log::debug("Level Completed");
        invoke("Delay", 1.f);
    }
}

namespace {
// Where the k-th piece of a tray sits in its well, and how big.
eng::Vec3 slotInWell(int k) {
    // Example: k = 4 takes slot 1 with spread 1.2, which gives (0.504, 0.432).
    static const eng::Vec3 slots[] = {{-0.42f, 0.36f, 0}, {0.42f, 0.36f, 0}, {0, -0.4f, 0}};
    eng::Vec3 s = slots[k % 3];
    float spread = 1 + 0.2f * float(k / 3);  // more than three: a little further out
    return {s.x * spread, s.y * spread, 0};
}
constexpr float kPieceInBoxScale = 0.62f;
constexpr float kFlyTime = 0.5f;
}  // namespace

// After its bounce the piece flies into its tray's well of the box, where it stays; the well fills
// in its tray's colour when that tray's last piece lands.
void Level1::flyIntoBox(GameObject& item, int tray) {
    eng::Transform* place = tray >= 0 && tray < int(boxPlaces.size()) ? boxPlaces[size_t(tray)].get() : nullptr;
    if (!place) return;
    // Read before the piece is attached, so the first piece gets 0. Any other child of the place
    // would use up a slot.
    int k = place->childCount();
    item.transform().setParent(place, true);
    const float bounce = 0.2f;
    eng::Tweens::localMove(item.transform(), slotInWell(k), kFlyTime).setDelay(bounce).setEase(eng::Ease::InOutQuad);
    eng::Tweens::scale(item.transform(), kPieceInBoxScale, kFlyTime).setDelay(bounce);
    bool trayDone = size_t(tray) < lunch.size() && lunch[size_t(tray)].ItemsInsideTray.empty();
    GameObject* fill = size_t(tray) < boxFills.size() ? boxFills[size_t(tray)].get() : nullptr;
    // The bounds tests above keep `tray` from being negative here, so the casts to size_t are
    // sound.
    if (!trayDone || !fill) return;
    fill->setActive(true);
    if (auto* sr = fill->getComponent<eng::SpriteRenderer>()) {
        sr->color.a = 0;
        // The fade starts at 0.2 + 0.5 = 0.7 s, as the piece lands, and ends at 1.0 s, just when
        // collect's delayed call to Delay is due.
        eng::Tweens::fade(*fill, *sr, 1, 0.3f).setDelay(bounce + kFlyTime);
    }
}

void Level1::Delay() {
    if (GameObject* trays = trayMainObject.get()) eng::Tweens::localMoveY(trays->transform(), -600, 0.5f);
    if (GameObject* h = hand.get()) {
        // The hand may be destroyed during its one-second move, so the callback checks the Ref
        // before showing it.
        Ref<GameObject> handRef(h);
        eng::Tweens::localMove(h->transform(), handPosition, 1.f).onComplete([handRef] {
            if (GameObject* g = handRef.get()) g->setActive(true);
        });
    }
    if (GameObject* c = cap.get())
        if (auto* col = c->getComponent<eng::Collider2D>()) col->setEnabled(true);
}

void Level1::CapPressed() {
    if (GameObject* h = hand.get()) h->setActive(false);
    GameObject* c = cap.get();
    if (!c) return;
    auto* col = c->getComponent<eng::Collider2D>();
    // The collider doubles as the lid's state: it has to start disabled in the scene, Delay
    // enables it, and the first tap disables it for good.
    if (col && !col->enabled()) return;  // not tappable yet, or already shut
    if (col) col->setEnabled(false);
    eng::Tweens::localRotate(c->transform(), {0, 0, 0}, 1.f, eng::RotateMode::Numeric).onComplete([] {
        // The handler is looked up when the lid has finished turning, not when it is tapped, so
        // nothing is held over that second.
        if (LevelHandler* lh = LevelHandler::instance.get())
            if (GameObject* grid = lh->stickerGrid.get()) grid->setActive(true);
    });
}

void Level1::RandomParticleGenerator() { PlayNextCelebration(Particals, paticelIndex); }

// False tells the caller that the name is not handled here. The argument matters to
// TraysButtonPress alone; ObjectReset is accepted although its body is empty.
bool Level1::callLunch(const std::string& method, int argument) {
    if (method == "TraysButtonPress") TraysButtonPress(argument);
    else if (method == "CapPressed") CapPressed();
    else if (method == "RandomParticleGenerator") RandomParticleGenerator();
    else if (method == "ObjectReset") ObjectReset();
    else return false;
    return true;
}

ENG_COMPONENT(TraysController, "TraysController", [](auto& t) { t.field("TrayType", &TraysController::TrayType); });
// paticelIndex is not registered, so the turn of the celebrations starts at 0 each time the
// component is created.
ENG_COMPONENT(Level1, "Level1", [](auto& t) {
    t.field("Trays", &Level1::Trays);
    t.field("trayMainObject", &Level1::trayMainObject);
    t.field("lunch", &Level1::lunch);
    t.field("trayNo", &Level1::trayNo);
    t.field("hitCount", &Level1::hitCount);
    t.field("requiredTask", &Level1::requiredTask);
    t.field("taskCount", &Level1::taskCount);
    t.field("hand", &Level1::hand);
    t.field("handPosition", &Level1::handPosition);
    t.field("cap", &Level1::cap);
    t.field("Particals", &Level1::Particals);
    t.field("tapSound", &Level1::tapSound);
    t.field("boxPlaces", &Level1::boxPlaces);
    t.field("boxFills", &Level1::boxFills);
});
