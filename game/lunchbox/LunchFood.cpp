/*
 * Lets the child drag a food piece and sends it home when no compartment takes it. A press
 * remembers the grip, lifts the piece above the others and switches on its compartment; the drag
 * follows the pointer within the screen; the release starts the glide home and hides the
 * compartment. The piece's collider tells who leads: once the compartment has disabled it, drag
 * and release no longer move the piece. Drawing orders saved in start are put back when the glide
 * ends.
 */
#include "game/lunchbox/LunchFood.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/lunchbox/LunchLevel.h"
#include "game/shell/SoundManager.h"

namespace {
// Added to the drawing order at a press, so a piece at order 3 is drawn at 53. The way back uses
// the saved orders and subtracts nothing, so raises from repeated presses can't add up for good.
constexpr int kHeldOrderRaise = 50;
constexpr float kGlideHome = 0.5f;

// Null when the child has no sprite; i must be below the child count.
eng::SpriteRenderer* childSprite(eng::Transform& t, int i) { return t.child(i)->gameObject().getComponent<eng::SpriteRenderer>(); }
}  // namespace

LunchFood::LunchFood(int level) : level_(level) {}

bool LunchFood::ownKind() const { return lunch::levelRow(level_)->ownsType(itemType); }

void LunchFood::start() {
    childSortingInd.clear();
    main = LunchLevel::find(level_);
    Location = transform().position();
    homeLocal_ = transform().localPosition();
    // The sprite's order replaces any value the scene gave this field.
    if (auto* sr = getComponent<eng::SpriteRenderer>()) mySortingOrdder = sr->sortingOrder;
    eng::Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        eng::SpriteRenderer* sr = childSprite(t, i);
        // A child without a sprite still gets an entry, here 0, so that index i keeps meaning
        // child i when the orders are put back.
        childSortingInd.push_back(sr ? sr->sortingOrder : 0);
    }
}

void LunchFood::update() {
    if (printPos) {
        eng::Vec3 p = transform().localPosition();
        eng::Log::debug(gameObject().name + " " + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z));
    }
}

// Without a main camera the piece's own position stands in for the pointer. The offset taken at
// the press is then zero and a drag leaves the piece where it is.
eng::Vec3 LunchFood::pointerWorld() const {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return transform().position();
    eng::Vec3 m = eng::Input::mousePosition();
    return cam->screenToWorldPoint({m.x, m.y, screenPoint.z});
}

// Switches the collider together with the outline, so the compartment can take a piece only while
// it is shown. The object itself stays active.
void LunchFood::setCompartmentShown(bool on) {
    eng::GameObject* comp = myMainObj.get();
    if (!comp) return;
    if (auto* c = comp->getComponent<eng::Collider2D>()) c->setEnabled(on);
    if (auto* sr = comp->getComponent<eng::SpriteRenderer>()) sr->setEnabled(on);
}

void LunchFood::onMouseDown() {
    stop = false;
    if (GameManager::Instance().ForUI) return;
    // Keeps the gripped point under the finger. A piece at x 2 pressed at 1.5 gets an offset of
    // 0.5, so with the pointer at 3 it lies at 3.5 and does not jump to the finger.
    offset = transform().position() - pointerWorld();
    if (auto* sr = getComponent<eng::SpriteRenderer>()) {
        sr->sortingOrder += kHeldOrderRaise;
        eng::Transform& t = transform();
        for (int i = 0; i < t.childCount(); ++i)
            if (eng::SpriteRenderer* csr = childSprite(t, i)) csr->sortingOrder += kHeldOrderRaise;
    }
    if (ownKind()) {
        if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->ItemPick);
        setCompartmentShown(true);
    }
    if (auto* anim = getComponent<eng::Animation>()) anim->stop();
    ActionDownEvent.raise();
    // Only the first press records the home, replacing the one from start. A later press may catch
    // the piece in mid-glide, and that point must not become its home.
    if (!positionSet) {
        positionSet = true;
        Location = transform().position();
        homeLocal_ = transform().localPosition();
    }
}

void LunchFood::onMouseDrag() {
    if (stop || GameManager::Instance().ForUI) return;
    // Taken by its compartment: the flight into place leads from here on, not the finger.
    auto* col = getComponent<eng::Collider2D>();
    if (!col || !col->enabled()) return;
    eng::Vec3 p = pointerWorld() + offset;
    // The whole piece stays on the screen, whatever the finger does at the edges: a piece pushed
    // into a corner is still there to be seen and picked up again.
    if (eng::Camera* cam = eng::Camera::main()) {
        eng::Rect r = cam->visibleRect();
        // Stays zero for a piece without a sprite or with empty bounds; then just its position is
        // kept on the screen.
        eng::Vec2 half{};
        if (auto* sr = getComponent<eng::SpriteRenderer>()) {
            eng::Bounds2D b = sr->bounds();
            eng::Vec3 at = transform().position();
            // Measured from the piece's own position, so an off-centre picture is kept in too.
            if (!b.empty) half = {std::max(at.x - b.min.x, b.max.x - at.x), std::max(at.y - b.min.y, b.max.y - at.y)};
        }
        // Half the screen is the most the margin may be, or the lower limit of the clamp would
        // pass the upper one, which std::clamp does not allow. With a view from -5 to 5, a half
        // width of 7 becomes 5 and both limits are 0, so the piece stays centred; a half width of
        // 1 leaves it free from -4 to 4.
        half.x = std::min(half.x, r.w * 0.5f);
        half.y = std::min(half.y, r.h * 0.5f);
        p.x = std::clamp(p.x, r.x + half.x, r.x + r.w - half.x);
        p.y = std::clamp(p.y, r.y + half.y, r.y + r.h - half.y);
    }
    // Only x and y follow the pointer; the depth stays as it was.
    p.z = transform().position().z;
    transform().setPosition(p);
    ActionMoveEvent.raise();
}

void LunchFood::onMouseUp() {
    stop = true;
    if (GameManager::Instance().ForUI) return;
    ActionUpEvent.raise();
    auto* col = getComponent<eng::Collider2D>();
    // A taken piece has its collider disabled during the flight and removed after landing, so it
    // gets no glide that would pull it back out.
    if (col && col->enabled()) {
        eng::Ref<LunchFood> self(this);
        // Back to its place on its holder (the same spot as Location while the holder stands still).
        eng::Tweens::localMove(transform(), homeLocal_, kGlideHome).setEase(eng::Ease::Linear).onComplete([self] {
            LunchFood* f = self.get();
            if (!f) return;
            auto* sr = f->getComponent<eng::SpriteRenderer>();
            if (!sr) return;
            // Restored on arrival and not at release, so the piece stays in front of the others
            // while it glides.
            sr->sortingOrder = f->mySortingOrdder;
            eng::Transform& t = f->transform();
            // Children added since start have no saved order and are left as they are.
            for (int i = 0; i < t.childCount() && i < int(f->childSortingInd.size()); ++i)
                if (eng::SpriteRenderer* csr = childSprite(t, i)) csr->sortingOrder = f->childSortingInd[size_t(i)];
        });
    }
    if (ownKind()) setCompartmentShown(false);
    if (auto* anim = getComponent<eng::Animation>()) anim->play();
}

namespace {
// Registers the shared fields once for each of the ten level classes, which differ only in the
// level number they pass to the base.
template <class T>
void foodFields(eng::TypeBuilder<T>& t) {
    t.field("myMainObj", &LunchFood::myMainObj);
    t.field("grid", &LunchFood::grid);
    t.field("IndicatorAnim", &LunchFood::IndicatorAnim);
    t.field("Location", &LunchFood::Location);
    t.field("itemType", &LunchFood::itemType);
    t.field("itemWorking", &LunchFood::itemWorking);
    t.field("mySortingOrdder", &LunchFood::mySortingOrdder);
    t.field("printPos", &LunchFood::printPos);
}
}  // namespace

ENG_COMPONENT(Drag_Level1, "Drag_Level1", [](auto& t) { foodFields(t); });
ENG_COMPONENT(Level2Drag, "Level2Drag", [](auto& t) { foodFields(t); });
ENG_COMPONENT(Level3Drag, "Level3Drag", [](auto& t) { foodFields(t); });
ENG_COMPONENT(Level4Drag, "Level4Drag", [](auto& t) { foodFields(t); });
ENG_COMPONENT(Level5Drag, "Level5Drag", [](auto& t) { foodFields(t); });
ENG_COMPONENT(Level6Drag, "Level6Drag", [](auto& t) { foodFields(t); });
ENG_COMPONENT(Level7Drag, "Level7Drag", [](auto& t) { foodFields(t); });
ENG_COMPONENT(Level8Drag, "Level8Drag", [](auto& t) { foodFields(t); });
ENG_COMPONENT(Level9Drag, "Level9Drag", [](auto& t) { foodFields(t); });
ENG_COMPONENT(Level10Drag, "Level10Drag", [](auto& t) { foodFields(t); });
