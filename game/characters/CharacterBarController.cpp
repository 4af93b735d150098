#include "game/characters/CharacterBarController.h"

#include <algorithm>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/services/Screen.h"
#include "engine/tween/Tween.h"
#include "game/characters/CharacterManager.h"
#include "game/core/Claims.h"
#include "game/core/GameManager.h"
#include "game/input/CameraController.h"
#include "game/input/CameraPropertiesCheck.h"
#include "game/input/MainScript.h"
#include "game/items/ItemMover.h"
#include "game/items/PlacingObjectData.h"
#include "game/shell/SoundManager.h"

eng::Ref<CharacterBarController> CharacterBarController::instance;

namespace {
constexpr float kSlide = 0.8f;
constexpr float kShuffle = 0.25f;
constexpr float kTaken = 100.f;

CharacterManager* characterOn(const eng::Transform* point) {
    if (!point || point->childCount() == 0) return nullptr;
    return point->child(0)->gameObject().getComponent<CharacterManager>();
}

void setHandsActive(CharacterManager& c, bool on) {
    for (auto& h : c.arrayOfHands)
        if (eng::Transform* t = h.get()) t->gameObject().setActive(on);
}
}  // namespace

// ---------------- lifecycle ----------------

void CharacterBarController::awake() { instance = this; }

void CharacterBarController::onEnable() {
    MainScript::OnMouseDown.add(this, &CharacterBarController::OnTouchBegin);
    MainScript::OnMouseMoved.add(this, &CharacterBarController::OnTouchMoved);
    MainScript::OnMouseEnded.add(this, &CharacterBarController::OnTouchEnded);
}

void CharacterBarController::onDisable() {
    MainScript::OnMouseDown.remove(this, &CharacterBarController::OnTouchBegin);
    MainScript::OnMouseMoved.remove(this, &CharacterBarController::OnTouchMoved);
    MainScript::OnMouseEnded.remove(this, &CharacterBarController::OnTouchEnded);
    // A scroll that was under way when the bar went away must not keep the camera frozen.
    onTouchMove = false;
    pressPan_.release();
}

void CharacterBarController::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

eng::Camera* CharacterBarController::cam() {
    if (!camera) camera = eng::Camera::main();
    return camera.get();
}

void CharacterBarController::start() {
    isFirstTime = false;
    camera = eng::Camera::main();
    myBarRenderer = getComponent<eng::SpriteRenderer>();

    placeAndMeasure();
    CalculatePositionsData();

    if (isAutoGetStandingPoints) {
        arrayOfStandingPoints.clear();
        for (int i = 0; i < transform().childCount(); ++i) arrayOfStandingPoints.emplace_back(transform().child(i));
    }
    for (auto& p : arrayOfStandingPoints) {
        CharacterManager* c = characterOn(p.get());
        if (!c) continue;
        c->isInCharacterBar = true;
        if (MakeScalingUpFactor_CharacterScale) c->originalScale = {CharacterScalingUpFactor, CharacterScalingUpFactor, 1};
    }
    setRendererLayers();

    if (eng::Transform* t = characterPanelTransform.get()) characterPanelButton = t->gameObject().getComponent<eng::Button>();
    if (eng::Button* b = characterPanelButton.get()) b->onClick.add(this, &CharacterBarController::PanelButtonFunction);
    else eng::Log::warning("CharacterBarController on " + gameObject().name + ": characterPanelTransform has no button");

    // The hands of the characters in the bar take no items.
    for (auto* a : gameObject().getComponentsInChildren<PlacingObjectData>(true))
        if (eng::Collider2D* c = a->areaCollider()) c->setEnabled(false);

    ClosePanel();
}

void CharacterBarController::setRendererLayers() {
    const std::string layer(GameNames::CharacterSortingLayer);
    for (auto* sr : gameObject().getComponentsInChildren<eng::SpriteRenderer>(false)) sr->sortingLayerName = layer;
}

void CharacterBarController::placeAndMeasure() {
    eng::SpriteRenderer* sr = myBarRenderer.get();
    eng::Camera* c = cam();
    if (!sr || !c) {
        eng::Log::warning("CharacterBarController on " + gameObject().name + ": needs its own sprite and a main camera");
        return;
    }
    for (int pass = 0; pass < 2; ++pass) {
        eng::Bounds2D b = sr->bounds();
        panelHeight = b.size().y;
        eng::Vec3 p = transform().position();
        transform().setPosition(
            {p.x,
             c->transform().position().y - CameraPropertiesCheck::raisedBy - MainScript::maxHeightFromCenter -
                 0.5f * panelHeight,
             p.z});
        // Measured for the view the open bar shows: the room's view grown by the bar's height.
        float h = (c->orthographicSize + 0.5f * panelHeight) * float(eng::Screen::width()) / float(eng::Screen::height());
        float localX = transform().localPosition().x;
        float width = b.size().x;
        minimum_CameraX = localX - 0.5f * width + h;
        maximum_CameraX = localX + 0.5f * width - h;
        if (!isScrollingOff) break;
        isScrollingOff = false;
        if (sr->drawMode == eng::SpriteDrawMode::Simple && sr->sprite) sr->size = sr->sprite->size();
        sr->drawMode = eng::SpriteDrawMode::Sliced;
        sr->size.x = sr->size.x + 2 * minimum_CameraX;
    }
    if (minimum_CameraX > maximum_CameraX) {
        // A bar narrower than the view (the open view of a 20:9 phone with the controls' strip
        // above the room): it is drawn as wide as the view, and stays where it is.
        if (sr->sprite) {
            if (sr->drawMode == eng::SpriteDrawMode::Simple) sr->size = sr->sprite->size();
            sr->drawMode = eng::SpriteDrawMode::Sliced;
            sr->size.x = std::max(sr->size.x, 2.f * (c->orthographicSize + 0.5f * panelHeight) *
                                                  float(eng::Screen::width()) / float(eng::Screen::height()) + 0.2f);
        }
        float x = transform().localPosition().x;
        minimum_CameraX = maximum_CameraX = x;
    }
}

void CharacterBarController::CalculatePositionsData() {
    originalPositionY = transform().localPosition().y;
    if (eng::Camera* c = cam()) {
        cameraInitPositionY = c->transform().position().y;
        closedCameraSize_ = c->orthographicSize;
        measured_ = true;
    }
}

// ---------------- opening and closing ----------------

void CharacterBarController::setButtonInteractable(bool on) {
    if (eng::Button* b = characterPanelButton.get()) b->interactable = on;
}

void CharacterBarController::OpenPanel() {
    if (SoundManager* sm = SoundManager::instance.get()) SoundManager::Effect(sm->CharacterScreenInSound);
    setButtonInteractable(false);
    // The room does not pan while the bar slides in; the claim goes when the slide ends (or is cut).
    auto slide = std::make_shared<Claim>(Claim::take(ClaimKind::Pan));
    gameObject().setActive(true);

    for (auto& p : arrayOfStandingPoints) {
        CharacterManager* c = characterOn(p.get());
        if (!c) continue;
        eng::Tweens::killAll(&c->transform());
        eng::Tweens::scale(c->transform(), CharacterScalingUpFactor, kSlide);
        if (auto* own = c->getComponent<PlacingObjectData>()) own->setEnabled(true);
        setHandsActive(*c, true);
    }

    eng::Camera* c = cam();
    if (eng::Transform* button = characterPanelTransform.get()) {
        eng::Tweens::killAll(button);
        eng::Tweens::localMoveY(*button, ButtonYPositionWithShowingPanel, kSlide);
    }
    // The view grows by the bar's height below the room instead of sliding down by it: the camera
    // lowers by half of it and widens by the other half, so the room's top (a wall cupboard, the
    // lamp, the strip where the settings gear stands) stays in view above the open bar. The bar,
    // riding with the camera, keeps its place in the world just below the room's floor.
    const float closedSize = RestingCameraSize();
    eng::Tweens::killAll(&transform());
    eng::Tweens::localMoveY(transform(), originalPositionY + 0.5f * panelHeight, kSlide);
    if (c) zoomTo(*c, closedSize + 0.5f * panelHeight);

    eng::Ref<CharacterBarController> self(this);
    auto opened = [self, slide] {
        slide->release();
        CharacterBarController* bar = self.get();
        if (!bar) return;
        bar->stop = false;
        bar->setButtonInteractable(true);
        bar->isCharacterPanelOpen = true;
        for (auto& p : bar->arrayOfStandingPoints) {
            CharacterManager* ch = characterOn(p.get());
            if (!ch) continue;
            ch->isAllowToDrag = true;
            if (auto* col = ch->getComponent<eng::Collider2D>()) col->setEnabled(true);
        }
    };
    if (c) {
        eng::Tweens::killAll(&c->transform());
        eng::Tweens::moveY(c->transform(), cameraInitPositionY - 0.5f * panelHeight, kSlide).onComplete(opened).setOwner(this);
    } else {
        opened();
    }
}

void CharacterBarController::ClosePanel() {
    if (isFirstTime) {
        if (SoundManager* sm = SoundManager::instance.get()) SoundManager::Effect(sm->CharacterScreenOutSound);
    } else {
        // The first close puts the room in its start state: at once, silently, and without
        // freezing the camera while the child first looks round.
        isFirstTime = true;
        closeAtOnce();
        return;
    }
    setButtonInteractable(false);
    auto slide = std::make_shared<Claim>(Claim::take(ClaimKind::Pan));
    stop = true;
    onTouchMove = false;
    pressPan_.release();

    for (auto& p : arrayOfStandingPoints) {
        CharacterManager* c = characterOn(p.get());
        if (!c) continue;
        c->isAllowToDrag = false;
        if (auto* col = c->getComponent<eng::Collider2D>()) col->setEnabled(false);
        eng::Tweens::killAll(&c->transform());
        eng::Tweens::scale(c->transform(), CharacterScalingDownFactor, kSlide);
        if (auto* own = c->getComponent<PlacingObjectData>()) own->setEnabled(false);
        setHandsActive(*c, false);
    }

    if (eng::Transform* button = characterPanelTransform.get()) {
        eng::Tweens::killAll(button);
        eng::Tweens::localMoveY(*button, ButtonYPositionWithHiddenPanel, kSlide);
    }
    eng::Tweens::killAll(&transform());
    eng::Tweens::localMoveY(transform(), originalPositionY, kSlide);
    if (eng::Camera* c = cam()) zoomTo(*c, RestingCameraSize());

    eng::Ref<CharacterBarController> self(this);
    auto closed = [self, slide] {
        slide->release();
        CharacterBarController* bar = self.get();
        if (!bar) return;
        bar->setButtonInteractable(true);
        bar->isCharacterPanelOpen = false;
        bar->gameObject().setActive(false);
    };
    if (eng::Camera* c = cam()) {
        eng::Tweens::killAll(&c->transform());
        // Owned by the camera's tween but called back through a handle: the bar's object goes
        // inactive at the end, which must not cut its own completion short.
        eng::Tweens::moveY(c->transform(), cameraInitPositionY, kSlide).onComplete(closed).setOwner(this);
    } else {
        closed();
    }
}

void CharacterBarController::closeAtOnce() {
    stop = true;
    onTouchMove = false;
    for (auto& p : arrayOfStandingPoints) {
        CharacterManager* c = characterOn(p.get());
        if (!c) continue;
        c->isAllowToDrag = false;
        if (auto* col = c->getComponent<eng::Collider2D>()) col->setEnabled(false);
        c->transform().setLocalScale({CharacterScalingDownFactor, CharacterScalingDownFactor, CharacterScalingDownFactor});
        if (auto* own = c->getComponent<PlacingObjectData>()) own->setEnabled(false);
        setHandsActive(*c, false);
    }
    if (eng::Transform* button = characterPanelTransform.get()) {
        eng::Vec3 lp = button->localPosition();
        button->setLocalPosition({lp.x, ButtonYPositionWithHiddenPanel, lp.z});
    }
    eng::Vec3 lp = transform().localPosition();
    transform().setLocalPosition({lp.x, originalPositionY, lp.z});
    if (eng::Camera* c = cam()) {
        eng::Vec3 cp = c->transform().position();
        c->transform().setPosition({cp.x, cameraInitPositionY, cp.z});
        eng::Tweens::killAll(&c->gameObject());
        c->orthographicSize = RestingCameraSize();
    }
    setButtonInteractable(true);
    isCharacterPanelOpen = false;
    gameObject().setActive(false);
}

void CharacterBarController::PanelButtonFunction() {
    if (GameManager::Instance().ForUI) return;
    if (ItemMover::selectedItem) OnTouchEnded();
    if (stop) OpenPanel();
    else ClosePanel();
}

// ---------------- touches ----------------

bool CharacterBarController::barContains(eng::Vec3 p) const {
    eng::SpriteRenderer* sr = myBarRenderer.get();
    return sr && sr->bounds().contains({p.x, p.y});
}

void CharacterBarController::OnTouchBegin(eng::Vec3 mosPosition) {
    eng::Camera* c = cam();
    if (!c) return;
    location = c->screenToWorldPoint(mosPosition);
    location.z = 0;
    if (stop) return;
    if (!barContains(location) || GameManager::Instance().ForUI) return;
    pressPan_.hold(ClaimKind::Pan);
    TouchStartingPosition = eng::Input::mousePosition();
    PanelStartingPostion = transform().localPosition();
    onTouchMove = true;
}

void CharacterBarController::OnTouchMoved() {
    if (stop || !onTouchMove) return;
    eng::Camera* c = cam();
    if (!c) return;
    eng::Vec3 pointer = eng::Input::mousePosition();
    location = c->screenToWorldPoint({pointer.x, pointer.y, 0});
    location.z = 0;

    if (eng::GameObject* held = ItemMover::selectedItem.get()) {
        if (!held->compareTag(GameNames::CharacterTag) || !barContains(held->transform().position())) return;
        if (!barContains(location)) return;  // the finger is still on the floor: see takeIn
        int a = FindTheNearestChildPoint(held->transform());
        int g = -1;
        for (size_t i = 0; i < arrayOfStandingPoints.size(); ++i) {
            eng::Transform* pt = arrayOfStandingPoints[i].get();
            if (pt && pt->childCount() == 0) {
                g = int(i);
                break;
            }
        }
        if (a < 0 || g < 0) return;
        // The nearest point is free already (the gap is open where the character is): nobody
        // moves. Walking on towards the first free point would carry the same characters on
        // again at every move of the finger.
        if (eng::Transform* nearest = arrayOfStandingPoints[size_t(a)].get(); !nearest || nearest->childCount() == 0) return;
        // Each occupant from the nearest point towards the gap moves one point on. Who stands
        // where is read before anyone moves: a character just moved onto an empty point is not
        // that point's occupant, and is never carried on a second time in the same pass.
        std::vector<eng::Ref<eng::Transform>> before;
        for (auto& pt : arrayOfStandingPoints) {
            eng::Transform* t = pt.get();
            before.emplace_back(t && t->childCount() > 0 ? t->child(0) : nullptr);
        }
        int step = a < g ? 1 : -1;
        for (int i = a; i != g; i += step) {
            eng::Transform* occupant = before[size_t(i)].get();
            eng::Transform* dst = arrayOfStandingPoints[size_t(i + step)].get();
            if (!occupant || !dst) continue;
            occupant->setParent(dst, true);
            eng::Tweens::localMoveX(*occupant, 0, kShuffle);
        }
        return;
    }

    if (barContains(location)) {
        eng::Vec3 start = c->screenToWorldPoint({TouchStartingPosition.x, TouchStartingPosition.y, 0});
        eng::Vec3 lp = transform().localPosition();
        lp.x = eng::clampf(PanelStartingPostion.x + (location.x - start.x), minimum_CameraX, maximum_CameraX);
        transform().setLocalPosition(lp);
    }
}

void CharacterBarController::OnTouchEnded() {
    onTouchMove = false;
    // The press's own pan claim goes with the finger, popup or not: a popup that came up during a
    // scroll must not leave the room frozen once it closes. An open or close under way keeps its
    // own claim until its slide ends.
    pressPan_.release();
    eng::GameObject* held = ItemMover::selectedItem.get();
    if (!held) return;
    if (GameManager::Instance().ForUI || !takeIn(*held)) keepInTheRoom(*held);
}

// What is let go while the bar is out comes down in the room the child sees with the bar put
// away: the bar's own strip, and the sliver of floor that only shows while the camera is lowered,
// take nothing but the characters the bar takes in. Left there, an item would rest below the
// screen's edge once the bar closes.
void CharacterBarController::keepInTheRoom(eng::GameObject& held) { KeepInView(held.transform()); }

float CharacterBarController::LowestRestingY() {
    eng::Camera* c = eng::Camera::main();
    if (!c) return -std::numeric_limits<float>::infinity();
    CharacterBarController* bar = instance.get();
    // With the bar put away the camera stands at its closed height and size; without a bar where
    // it is.
    float restY = bar && bar->measured_ ? bar->cameraInitPositionY : c->transform().position().y;
    return restY - RestingCameraSize();
}

float CharacterBarController::RestingCameraSize() {
    if (CameraPropertiesCheck::cameraSize > 0) return CameraPropertiesCheck::cameraSize;
    CharacterBarController* bar = instance.get();
    if (bar && bar->closedCameraSize_ > 0) return bar->closedCameraSize_;
    eng::Camera* c = eng::Camera::main();
    return c ? c->orthographicSize : 0;
}

void CharacterBarController::zoomTo(eng::Camera& c, float size) {
    // Bound to the camera's object (the move tweens are bound to its transform): a new slide
    // kills the last one's zoom as it kills its move.
    eng::Tweens::killAll(&c.gameObject());
    eng::Ref<eng::Camera> camRef(&c);
    eng::Tweens::floatTo(
        &c.gameObject(), [camRef] { eng::Camera* k = camRef.get(); return k ? k->orthographicSize : 0.f; },
        [camRef](float v) {
            if (eng::Camera* k = camRef.get()) k->orthographicSize = v;
        },
        size, kSlide);
}

// Measured on the picture, not the origin: a dress hangs from its origin at the top and a
// character stands on its own at the feet, so lifting the origin alone left half a dress below
// the edge. What it holds (a guitar in a hand) is not its own picture and does not count.
void CharacterBarController::KeepInView(eng::Transform& t) {
    float lowest = LowestRestingY();
    eng::Bounds2D b = ItemMover::ownPictureBounds(t.gameObject());
    float bottom = b.empty ? t.position().y : b.min.y;
    if (bottom >= lowest) return;
    eng::Vec3 p = t.position();
    t.setPosition({p.x, p.y + (lowest - bottom), p.z});
}

bool CharacterBarController::fingerOverBar() {
    eng::Camera* c = cam();
    if (!c) return false;
    eng::Vec3 pointer = eng::Input::mousePosition();
    return barContains(c->screenToWorldPoint({pointer.x, pointer.y, 0}));
}

bool CharacterBarController::takeIn(eng::GameObject& held) {
    if (!held.compareTag(GameNames::CharacterTag) || !barContains(held.transform().position())) return false;
    // A character is carried by its body, its feet below the finger: feet that graze the bar's
    // edge while the finger is still on the floor do not put it away (and send home what it holds).
    if (!fingerOverBar()) return false;
    // The bar only takes characters while it is open (a closed or moving bar ignores touches).
    if (stop) return false;
    CharacterManager* character = held.getComponent<CharacterManager>();
    if (!character) return false;

    ItemMover::selectedItem = nullptr;

    int index = FindTheNearestChild_WithoutParent(character->transform());
    if (index == -1) {
        character->ResetMyCharacter();
    } else {
        const std::string layer(GameNames::CharacterSortingLayer);
        for (auto* sr : held.getComponentsInChildren<eng::SpriteRenderer>(false)) sr->sortingLayerName = layer;
        character->transform().detach();
        character->transform().setParent(arrayOfStandingPoints[size_t(index)].get(), false);
        character->transform().setLocalPosition({0, 0, 0});
        character->transform().setLocalScale({CharacterScalingUpFactor, CharacterScalingUpFactor, 1});
        character->isInCharacterBar = true;
        character->ChildOfPAO = false;

        if (auto* an = character->getComponent<eng::Animator>())
            if (auto idle = an->firstClip()) an->play(idle->name());
        character->StopLoopSound();

        for (int hand = 0; hand < 2; ++hand) {
            if (Interactable* item = character->heldItem(hand)) {
                item->StopLoopSound();
                item->ResetMe();
            }
            if (eng::Transform* h = size_t(hand) < character->arrayOfHands.size()
                                        ? character->arrayOfHands[size_t(hand)].get()
                                        : nullptr)
                if (auto* box = h->gameObject().getComponent<eng::BoxCollider2D>()) box->setEnabled(false);
        }
        if (auto* own = character->getComponent<PlacingObjectData>()) own->setEnabled(false);

        std::vector<eng::Ref<Interactable>> nested;
        for (auto* area : held.getComponentsInChildren<PlacingObjectData>(false))
            for (auto& pt : area->arrayOfPoints)
                if (eng::Transform* t = pt.get(); t && t->childCount() > 0)
                    if (auto* it = t->child(0)->gameObject().getComponent<Interactable>()) nested.emplace_back(it);
        for (auto& r : nested)
            if (Interactable* it = r.get()) it->ResetMe();

        if (auto* col = character->getComponent<eng::Collider2D>()) col->setEnabled(true);
    }
    // The drag lock the character took at its pick-up: it has settled in the bar.
    character->releaseDragLock();
    return true;
}

// ---------------- standing points ----------------

int CharacterBarController::FindTheNearestChild_WithoutParent(const eng::Transform& objectDragged) const {
    if (arrayOfStandingPoints.empty()) return -1;
    eng::Vec3 here = objectDragged.position();
    std::vector<float> s;
    for (auto& r : arrayOfStandingPoints) {
        eng::Transform* p = r.get();
        s.push_back(p && p->childCount() == 0 ? eng::Vec3::distance(here, p->position()) : kTaken);
    }
    int result = s[0] == kTaken ? -1 : 0;
    float best = s[0];
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i] < best) {
            best = s[i];
            result = int(i);
        }
    return result;
}

int CharacterBarController::FindTheNearestChildPoint(const eng::Transform& objectDragged) const {
    eng::Vec3 here = objectDragged.position();
    int result = -1;
    float best = 0;
    for (size_t i = 0; i < arrayOfStandingPoints.size(); ++i) {
        eng::Transform* p = arrayOfStandingPoints[i].get();
        if (!p) continue;
        float d = eng::Vec3::distance(here, p->position());
        if (result < 0 || d < best) {
            best = d;
            result = int(i);
        }
    }
    return result;
}

eng::GameObject* CharacterBarController::occupant(int point) const {
    if (point < 0 || size_t(point) >= arrayOfStandingPoints.size()) return nullptr;
    eng::Transform* p = arrayOfStandingPoints[size_t(point)].get();
    return p && p->childCount() > 0 ? &p->child(0)->gameObject() : nullptr;
}

ENG_COMPONENT(CharacterBarController, "CharacterBarController", [](auto& t) {
    t.field("isScrollingOff", &CharacterBarController::isScrollingOff);
    t.field("isCharacterPanelOpen", &CharacterBarController::isCharacterPanelOpen);
    t.field("isAutoGetStandingPoints", &CharacterBarController::isAutoGetStandingPoints);
    t.field("arrayOfStandingPoints", &CharacterBarController::arrayOfStandingPoints);
    t.field("CharacterScalingUpFactor", &CharacterBarController::CharacterScalingUpFactor);
    t.field("CharacterScalingDownFactor", &CharacterBarController::CharacterScalingDownFactor);
    t.field("MakeScalingUpFactor_CharacterScale", &CharacterBarController::MakeScalingUpFactor_CharacterScale);
    t.field("characterPanelTransform", &CharacterBarController::characterPanelTransform);
    t.field("ButtonYPositionWithHiddenPanel", &CharacterBarController::ButtonYPositionWithHiddenPanel);
    t.field("ButtonYPositionWithShowingPanel", &CharacterBarController::ButtonYPositionWithShowingPanel);
    t.field("myBarRenderer", &CharacterBarController::myBarRenderer);
});
