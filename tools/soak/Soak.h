#pragma once
// Random touches over a play-world scene, the way a small child plays: taps anywhere, presses on
// items and carries them about, pans, lifts the finger or has the touch cancelled, and presses again
// within 50 ms of a release. At quiet moments (the finger lifted and a few seconds gone by) it checks
// what must always hold:
//   - nothing is held, the drag lock and the pan lock are free;
//   - no sprite is on "Drag_Layer";
//   - every item at rest is on screen (mostly: the middle of its picture) and inside the room;
//   - no point of a placing area holds two items;
//   - no item is lost (every item of the scene's start is still there, or was meant to go);
//   - an item on the floor is at its own scale;
//   - a character waits in a standing point of the character bar (on "Character_Layer"), or rests
//     in the room like an item; a piece of clothing rests in the room, folded on the floor and on
//     its folding areas; neither is ever left at the scene's root.
// Used by the soak test (a few thousand touches) and by tools/soak (a million, every scene).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/services/Screen.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/characters/CharacterBarController.h"
#include "game/props/ClothAttacherObjects.h"
#include "game/core/GameManager.h"
#include "game/input/CameraController.h"
#include "game/input/MainScript.h"
#include "game/items/Interactable.h"
#include "game/items/ItemCapabilities.h"
#include "game/items/ItemMover.h"
#include "game/items/PlacingObjectData.h"

namespace soak {

struct Figures {
    long touches = 0;
    long cancels = 0;
    long quickPresses = 0;  // presses within 50 ms of a release
    long pickUps = 0;       // presses that picked an item
    long quietChecks = 0;
    long frames = 0;
    long sceneChanges = 0;
    long frozenSkips = 0;   // quiet moments passed over while a popup held the time still
    long restores = 0;      // rooms left and entered again through their memory (restoreAtRandom)
    bool endedUnderPopup = false;  // the run ended with the time still held: its last check left out
    std::vector<std::string> failures;  // one line each: what broke, where, after which touch
};

class Soak {
public:
    using Step = std::function<void()>;  // runs one frame

    Soak(uint64_t seed, Step step, float dt) : rng_(seed), step_(std::move(step)), dt_(dt) {}

    // Plays `touches` touches with a quiet check every `quietEvery` touches and at the end.
    // Stops early after `maxFailures` broken checks.
    Figures run(long touches, int quietEvery = 12, float quietSeconds = 3.f, size_t maxFailures = 20) {
        Figures f;
        rememberItems();
        long overtime = 0;
        bool ended = false;
        for (long g = 1; !ended && f.failures.size() < maxFailures; ++g) {
            gesture(f);
            if (afterGesture_) afterGesture_(f);
            // A quiet moment needs the world to run: while a popup holds the time at 0 everything
            // stands where it was, mid-move; the child's next touches close it sooner or later. The
            // last check waits for that too (a few more touches), rather than see a frozen puff.
            bool last = f.touches >= touches;
            bool due = g % quietEvery == 0 || last;
            if (due && eng::Time::timeScale() == 0) {
                ++f.frozenSkips;
                if (!last || ++overtime < 1000) continue;
                f.endedUnderPopup = true;  // a thousand touches more never closed it: no last check
                break;
            }
            if (last) ended = true;
            if (due) {
                quiet(quietSeconds, f);
                size_t before = f.failures.size();
                check(f);
                if (trace_ && (traceAll_ || f.failures.size() > before)) *trace_ << trail_.str();
                trail_.str({});
            }
        }
        f.frames = frames_;
        return f;
    }
    // Writes the gestures that led to each broken check (what was pressed, where it went).
    // With `all`, the gestures between every two quiet moments, not only before a broken check.
    void traceTo(std::ostream* out, bool all = false) {
        trace_ = out;
        traceAll_ = all;
    }
    // The checks of a quiet moment, now, over the scene as it is (its items taken as they are).
    Figures checkNow() {
        Figures f;
        rememberItems();
        check(f);
        return f;
    }
    // Run after every gesture, before its quiet moment (a save and restore at a random moment);
    // it may add failures of its own.
    void afterGesture(std::function<void(Figures&)> hook) { afterGesture_ = std::move(hook); }
    // After a gesture, with probability `p`, the room is left and entered again through its memory
    // (RoomMemory on), at whatever moment the gesture ended: an item may still be held or falling.
    // Every item must come back (none lost, none doubled); the quiet checks go on as before.
    void restoreAtRandom(float p) {
        afterGesture_ = [this, p](Figures& f) {
            if (!chance(p) || !scene() || !MainScript::instance) return;
            auto before = itemNames();
            std::string name = scene()->name();
            eng::SceneManager::loadScene(name);
            frames(2);
            ++f.restores;
            // What was on its way lands, and what the room given back sets off (a shovel left in
            // a patch digs again) runs its course, before the next quiet moment is counted.
            for (int i = 0; i < 300 && ItemMover::stop; ++i) frame();
            if (!scene() || scene()->name() != name) return;
            auto after = itemNames();
            if (after != before) {
                std::string what;
                for (auto& n : before)
                    if (std::count(after.begin(), after.end(), n) < std::count(before.begin(), before.end(), n)) what += " -" + n;
                for (auto& n : after)
                    if (std::count(before.begin(), before.end(), n) < std::count(after.begin(), after.end(), n)) what += " +" + n;
                fail(f, "the room came back with other items:" + what);
            }
            rememberItems();
        };
    }
    // Whenever a quiet moment finds another scene, go back to this one (a soak of one room).
    void stayIn(const std::string& scene) { stayIn_ = scene; }
    // With a trace: also every change of this item's layer, parent and hold.
    void watch(const std::string& name) { watch_ = name; }

private:
    std::mt19937_64 rng_;
    Step step_;
    float dt_;
    long frames_ = 0;
    std::string sceneName_;
    eng::Ref<MainScript> main_;  // a door back into the same room loads a new one
    std::string stayIn_;
    float restY_ = 0;  // the camera's height as the scene starts (the character panel lowers it)
    std::vector<eng::Ref<eng::GameObject>> items_;  // the scene's items at its start
    std::vector<std::string> itemNames_;
    std::vector<bool> mayGo_;                       // deleteOnReset: may be gone after a reset
    std::function<void(Figures&)> afterGesture_;
    std::ostream* trace_ = nullptr;
    bool traceAll_ = false;
    std::ostringstream trail_;

    void note(const char* what, eng::Vec2 a, eng::Vec2 b) {
        if (!trace_) return;
        eng::Camera* cam = eng::Camera::main();
        eng::Vec3 wa = cam ? cam->screenToWorldPoint({a.x, a.y, 0}) : eng::Vec3{};
        eng::Vec3 wb = cam ? cam->screenToWorldPoint({b.x, b.y, 0}) : eng::Vec3{};
        eng::GameObject* held = ItemMover::selectedItem.get();
        trail_ << "      frame " << frames_ << ": " << what << " (" << wa.x << ", " << wa.y << ") -> (" << wb.x << ", " << wb.y
               << ")" << (held ? " holding " + held->name : std::string()) << "\n";
    }

    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(float p) { return uniform(0, 1) < p; }

    void frame() {
        uint64_t before = eng::SceneManager::activations();
        step_();
        ++frames_;
        sceneShownNow_ = eng::SceneManager::activations() != before;
        if (trace_ && !watch_.empty()) watchItem();
    }
    bool sceneShownNow_ = false;  // the last frame put a newly loaded scene on screen
    std::string watch_;
    std::string lastWatch_;
    void watchItem() {
        eng::Scene* s = scene();
        eng::GameObject* g = nullptr;
        if (s)
            for (Interactable* it : liveItems())
                if (it->gameObject().name == watch_) g = &it->gameObject();
        if (!g) return;
        auto* sr = g->getComponent<eng::SpriteRenderer>();
        eng::Transform* parent = g->transform().parent();
        std::ostringstream line;
        line << (sr ? sr->sortingLayerName : "?") << " parent " << (parent ? parent->gameObject().name : "none")
             << (ItemMover::selectedItem.get() == g ? " held" : "") << (ItemMover::stop ? " dragLock" : "")
             << " scale " << g->transform().localScale().x << " tweens " << eng::Tweens::countFor(&g->transform());
        if (eng::Camera* cam = eng::Camera::main())
            line << " camera (" << cam->transform().position().x << ", " << cam->transform().position().y << ")";
        if (line.str() != lastWatch_) {
            trail_ << "        frame " << frames_ << " " << watch_ << ": " << line.str() << " at (" << g->transform().position().x
                   << ", " << g->transform().position().y << ")\n";
            lastWatch_ = line.str();
        }
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    static eng::Scene* scene() { return eng::SceneManager::activeScene(); }

    static std::vector<Interactable*> liveItems() {
        std::vector<Interactable*> out;
        if (eng::Scene* s = scene())
            for (auto& root : s->roots())
                for (Interactable* it : root->getComponentsInChildren<Interactable>(true)) out.push_back(it);
        return out;
    }

    // The names of the scene's items (those a reset may destroy left out), sorted.
    static std::vector<std::string> itemNames() {
        std::vector<std::string> out;
        for (Interactable* it : liveItems())
            if (!it->deleteOnReset && !it->gameObject().destroyRequested()) out.push_back(it->gameObject().name);
        std::sort(out.begin(), out.end());
        return out;
    }

    void rememberItems() {
        sceneName_ = scene() ? scene()->name() : "";
        main_ = MainScript::instance.get();
        eng::Camera* cam = eng::Camera::main();
        // The room's resting view as the mover knows it: a door may lead here and the character
        // panel be opened before this quiet moment notices the new room.
        restY_ = ItemMover::instance ? ItemMover::instance->restingCameraY() : cam ? cam->transform().position().y : 0.f;
        items_.clear();
        itemNames_.clear();
        mayGo_.clear();
        for (Interactable* it : liveItems()) {
            items_.emplace_back(&it->gameObject());
            itemNames_.push_back(it->gameObject().name);
            mayGo_.push_back(it->deleteOnReset);
        }
    }

    eng::Vec2 screenSize() const { return {float(eng::Screen::width()), float(eng::Screen::height())}; }
    eng::Vec2 randomScreenPoint() {
        eng::Vec2 s = screenSize();
        return {uniform(0, s.x), uniform(0, s.y)};
    }
    // A point on a random item that is on the screen now, or a random point.
    eng::Vec2 itemOrAnywhere() {
        eng::Camera* cam = eng::Camera::main();
        std::vector<eng::Vec2> onScreen;
        if (cam)
            for (Interactable* it : liveItems()) {
                if (!it->gameObject().activeInHierarchy()) continue;
                eng::Vec3 p = cam->worldToScreenPoint(it->transform().position());
                if (p.x >= 0 && p.y >= 0 && p.x <= screenSize().x && p.y <= screenSize().y) onScreen.push_back(p.xy());
            }
        if (onScreen.empty() || chance(0.15f)) return randomScreenPoint();
        eng::Vec2 p = onScreen[size_t(below(int(onScreen.size())))];
        return {p.x + uniform(-8, 8), p.y + uniform(-8, 8)};
    }

    // One touch: down somewhere, maybe a carry, then up or cancelled; sometimes at once a quick
    // second press within 50 ms of the release.
    void gesture(Figures& f) {
        eng::Vec2 at = itemOrAnywhere();
        eng::Input::touchDown(0, at);
        frame();
        ++f.touches;
        if (ItemMover::selectedItem) ++f.pickUps;
        int kind = below(10);
        eng::Vec2 to = at;
        if (kind < 6) {  // a carry or a pan: a few moves to a random point
            to = chance(0.3f) ? randomScreenPoint() : eng::Vec2{at.x + uniform(-400, 400), at.y + uniform(-300, 300)};
            int n = 1 + below(20);
            for (int i = 1; i <= n; ++i) {
                eng::Vec2 p = at + (to - at) * (float(i) / float(n));
                eng::Input::touchMove(0, p);
                frame();
            }
        } else if (kind < 8) {  // held still a moment
            frames(1 + below(10));
        }
        bool cancel = chance(0.08f);
        note(cancel ? "carry, cancelled" : "carry", at, to);
        if (cancel) {
            eng::Input::touchCancel(0);
            ++f.cancels;
        } else {
            eng::Input::touchUp(0);
        }
        frame();
        if (chance(0.25f)) {  // the next press comes within 50 ms of this release
            ++f.quickPresses;
            ++f.touches;
            frames(below(3));
            eng::Vec2 again = chance(0.5f) ? itemOrAnywhere() : at;
            eng::Input::touchDown(0, again);
            frame();
            if (ItemMover::selectedItem) ++f.pickUps;
            int n = below(15);
            eng::Vec2 to2 = randomScreenPoint();
            for (int i = 1; i <= n; ++i) {
                eng::Input::touchMove(0, again + (to2 - again) * (float(i) / float(n)));
                frame();
            }
            note("quick press, carry", again, n ? to2 : again);
            eng::Input::touchUp(0);
            frame();
        }
        frames(below(20));
    }

    void quiet(float seconds, Figures& f) {
        frames(int(seconds / dt_) + 1);
        // A scene shown by the last frame (a door that finished just then) has not run yet: its
        // components start on their first frame, so it is checked after one, as a script would.
        for (int i = 0; sceneShownNow_ && i < 10; ++i) frame();
        std::string now = scene() ? scene()->name() : "";
        if (now != sceneName_ || MainScript::instance.get() != main_.get()) {
            // A door or a button led elsewhere: check the new scene from here on (or go back).
            ++f.sceneChanges;
            if (!stayIn_.empty() && now != stayIn_) {
                eng::SceneManager::loadScene(stayIn_);
                frames(3);
            }
            rememberItems();
        }
    }

    // A standing point of the character bar holds it.
    static bool inCharacterBar(const eng::GameObject& g) {
        eng::Transform* point = g.transform().parent();
        eng::Transform* bar = point ? point->parent() : nullptr;
        return bar && bar->gameObject().getComponent<CharacterBarController>();
    }
    // A piece of clothing lies folded on the floor and on its folding areas.
    static bool foldedWhereItShould(const ClothAttacherObjects& cloth) {
        if (cloth.isFolded()) return true;
        if (!cloth.ChildOfPAO) return false;
        for (const eng::Transform* t = cloth.transform().parent(); t; t = t->parent())
            for (auto& area : cloth.myFoldedArea)
                if (area && &area->transform() == t) return false;
        return true;
    }

    void fail(Figures& f, const std::string& what) {
        std::ostringstream line;
        line << sceneName_ << ", after touch " << f.touches << " (frame " << frames_ << "): " << what;
        f.failures.push_back(line.str());
    }

    void check(Figures& f) {
        ++f.quietChecks;
        if (eng::GameObject* held = ItemMover::selectedItem.get()) fail(f, "an item is still held: " + held->name);
        if (ItemMover::stop) fail(f, "the drag lock is still set");
        if (CameraController::stop) fail(f, "the pan lock is still set");

        for (size_t i = 0; i < items_.size(); ++i)
            if (!items_[i] && !mayGo_[i]) fail(f, "item lost: " + itemNames_[i]);

        eng::Camera* cam = eng::Camera::main();
        eng::Rect view = cam ? cam->visibleRect() : eng::Rect{};
        eng::Transform* bg = MainScript::instance ? MainScript::instance->bgTransform.get() : nullptr;
        eng::Bounds2D room;
        if (bg)
            if (auto* sr = bg->gameObject().getComponent<eng::SpriteRenderer>()) room = sr->bounds();

        for (Interactable* it : liveItems()) {
            eng::GameObject& g = it->gameObject();
            if (!g.activeInHierarchy()) continue;
            CharacterRole* role = g.getComponent<CharacterRole>();
            // A character waiting in the bar stands below the room at the bar's size: only its layer counts.
            if (role && role->isInCharacterBar()) {
                if (!inCharacterBar(g)) fail(f, g.name + " says it is in the character bar but stands elsewhere");
                for (auto* sr : g.getComponentsInChildren<eng::SpriteRenderer>(false))
                    if (sr->sortingLayerName != GameNames::CharacterSortingLayer) {
                        fail(f, g.name + " waits in the character bar on " + sr->sortingLayerName);
                        break;
                    }
                continue;
            }
            if (role && inCharacterBar(g)) fail(f, g.name + " stands in the character bar but says it is not in it");
            // Clothes and characters rest in the room like every item: never at the scene's root.
            auto* cloth = g.getComponent<ClothAttacherObjects>();
            if ((role || cloth) && !g.transform().parent()) fail(f, g.name + " rests at the scene's root");
            if (cloth && !foldedWhereItShould(*cloth)) fail(f, g.name + " lies unfolded");
            for (auto* sr : g.getComponentsInChildren<eng::SpriteRenderer>(true))
                if (sr->sortingLayerName == GameNames::DragSortingLayer) {
                    fail(f, g.name + " is drawn on Drag_Layer at rest");
                    break;
                }
            eng::Vec3 p = g.transform().position();
            // Mostly on screen: the middle of its own picture (without what stands on it) within
            // the visible height of the room's resting view (the room pans sideways; only the open
            // character panel lowers the camera for a while, and what is let go over it must still
            // show once the panel closes).
            float bottom = restY_ - view.h * 0.5f, top = std::max(view.y + view.h, restY_ + view.h * 0.5f);
            eng::Bounds2D picture = ItemMover::ownPictureBounds(g);
            float middle = picture.empty ? p.y : 0.5f * (picture.min.y + picture.max.y);
            if (cam && (middle < bottom || middle > top))
                fail(f, g.name + " rests off screen at y " + std::to_string(p.y) + " (its picture's middle at " +
                            std::to_string(middle) + ")");
            if (!room.empty && (p.x < room.min.x || p.x > room.max.x))
                fail(f, g.name + " rests outside the room at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
            eng::Transform* parent = g.transform().parent();
            eng::Vec3 sc = g.transform().localScale(), own = it->originalScale;
            if (!it->ChildOfPAO && parent &&
                (std::fabs(sc.x - own.x) > 1e-3f || std::fabs(sc.y - own.y) > 1e-3f || std::fabs(sc.z - own.z) > 1e-3f))
                fail(f, g.name + " rests on the floor at scale " + std::to_string(sc.x) + ", not its own");
        }

        if (eng::Scene* s = scene())
            for (auto& root : s->roots())
                for (PlacingObjectData* area : root->getComponentsInChildren<PlacingObjectData>(true))
                    for (auto& point : area->arrayOfPoints) {
                        eng::Transform* pt = point.get();
                        if (!pt) continue;
                        int held = 0;
                        for (int c = 0; c < pt->childCount(); ++c)
                            if (pt->child(c)->gameObject().getComponent<Interactable>()) ++held;
                        if (held > 1) fail(f, "a point of " + area->gameObject().name + " holds " + std::to_string(held) + " items");
                    }
    }
};

}  // namespace soak
