#pragma once
// A small play-world scene built in code: camera, touch dispatcher with a background, item mover
// with its stops, sound manager. Helpers make items, grounds and placing areas, and drive touches
// in world coordinates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/services/Screen.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/input/CameraController.h"
#include "game/input/MainScript.h"
#include "game/items/Interactable.h"
#include "game/items/ItemMover.h"
#include "game/items/PlacingObjectData.h"
#include "game/shell/SoundManager.h"

namespace gw {

constexpr float kDt = 1.f / 60.f;

inline std::shared_ptr<eng::Sprite> box(float w, float h) {
    return eng::Sprite::makeSolid("test_box_" + std::to_string(int(w * 100)) + "x" + std::to_string(int(h * 100)),
                                  int(w * 100), int(h * 100));
}

inline eng::SpriteRenderer* addSprite(eng::GameObject& g, float w, float h, int order) {
    auto* sr = g.addComponent<eng::SpriteRenderer>();
    sr->sprite = box(w, h);
    sr->sortingOrder = order;
    return sr;
}

inline eng::BoxCollider2D* addBox(eng::GameObject& g, float w, float h) {
    auto* b = g.addComponent<eng::BoxCollider2D>();
    b->setSize({w, h});
    return b;
}

// Builds an object detached from the scene, lets `fill` add components and set fields, then puts
// it into the scene (under `parent`, or as a root), where it wakes with its fields already set.
template <class F>
eng::GameObject* spawn(const std::string& name, eng::Transform* parent, F&& fill) {
    auto owned = eng::GameObject::createDetached(name);
    eng::GameObject* g = owned.get();
    fill(*g);
    if (parent)
        parent->gameObject().adoptChild(std::move(owned));
    else
        eng::SceneManager::activeScene()->adopt(std::move(owned));
    return g;
}

// Builds the scene at construction; each test owns one.
class World {
public:
    explicit World(bool withMover = true) {
        eng::Screen::setSize(1280, 720);
        eng::Random::seed(1);
        eng::Log::clear();

        camObj = eng::GameObject::create("Main Camera");
        camObj->tag = "MainCamera";
        camObj->transform().setPosition({0, 0, -10});
        cam = camObj->addComponent<eng::Camera>();
        cam->orthographicSize = 2.88f;  // 10.24 x 5.76 units visible

        bg = eng::GameObject::create("Background");
        addSprite(*bg, 30, 6, -10);

        spawn("MainScript", nullptr, [&](eng::GameObject& g) {
            mainScript = g.addComponent<MainScript>();
            mainScript->bgTransform = &bg->transform();
            mainScript->minimumSortingOrderForScene = 5;
        });

        auto* sm = eng::GameObject::create("SoundManager");
        sound = sm->addComponent<SoundManager>();
        auto source = [&](const char* name) {
            auto* child = eng::GameObject::create(name, &sm->transform());
            auto* s = child->addComponent<eng::AudioSource>();
            s->playOnAwake = false;
            return eng::Ref<eng::AudioSource>(s);
        };
        sound->effectSource = source("effectSource");
        sound->loopSource = source("loopSource");
        sound->OtherloopSource = source("OtherloopSource");
        sound->fireOtherloopSource = source("fireOtherloopSource");
        sound->owlOtherloopSource = source("owlOtherloopSource");
        for (auto* s : {sound->loopSource.get(), sound->OtherloopSource.get(), sound->fireOtherloopSource.get(),
                        sound->owlOtherloopSource.get()})
            s->loop = true;

        if (withMover) {
            leftStop = eng::GameObject::create("LeftStop");
            leftStop->transform().setPosition({-14, 0, 0});
            rightStop = eng::GameObject::create("RightStop");
            rightStop->transform().setPosition({14, 0, 0});
            auto* m = eng::GameObject::create("ItemMover");
            mover = m->addComponent<ItemMover>();
            mover->leftStop = leftStop;
            mover->rightStop = rightStop;
            mover->interactableLayer = eng::LayerMask::of({"InteractableObject"});
        }
    }
    // The play state is the engine's own: every World starts from fresh values.

    // ---- building ----
    // An item: own sprite (w x h) at `order`, a box collider of the same size.
    Interactable* item(const std::string& name, eng::Vec3 pos, float w = 0.8f, float h = 0.8f, int order = 0,
                       eng::Transform* parent = nullptr) {
        auto* g = eng::GameObject::create(name, parent);
        g->transform().setPosition(pos);
        addSprite(*g, w, h, order);
        addBox(*g, w, h);
        return g->addComponent<Interactable>();
    }
    // A floor tagged "Ground", its own object under a parent "<name>Room" (items become its siblings).
    eng::GameObject* ground(const std::string& name, eng::Vec3 pos, float w, float h) {
        auto* holder = eng::GameObject::create(name + "Room");
        auto* g = eng::GameObject::create(name, &holder->transform());
        g->tag = "Ground";
        g->transform().setPosition(pos);
        addBox(*g, w, h);
        return g;
    }
    // A placing area with points at the given world positions (none: a free area).
    PlacingObjectData* area(const std::string& name, eng::Vec3 pos, float w, float h, std::vector<eng::Vec3> points = {}) {
        auto* g = eng::GameObject::create(name);
        g->transform().setPosition(pos);
        addBox(*g, w, h);
        auto* a = g->addComponent<PlacingObjectData>();
        a->isManualMode = true;
        a->sortingOrderOfPlacingObject = 20;
        int i = 0;
        for (auto p : points) {
            auto* pt = eng::GameObject::create(name + "Point" + std::to_string(i++), &g->transform());
            pt->transform().setPosition(p);
            a->arrayOfPoints.emplace_back(&pt->transform());
        }
        return a;
    }
    static void allow(Interactable* it, PlacingObjectData* a) { it->arrayOfAreasToCollideWith.emplace_back(a->areaCollider()); }

    // ---- time ----
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kDt);
    }
    void seconds(float s) { engine.run(s, kDt); }
    // Starts everything built so far.
    void begin() { frames(1); }

    // ---- touches, in world coordinates ----
    eng::Vec2 screenOf(eng::Vec3 world) const {
        eng::Vec3 s = cam->worldToScreenPoint(world);
        return {s.x, s.y};
    }
    void down(eng::Vec3 world) {
        eng::Input::touchDown(0, screenOf(world));
        frames(1);
    }
    void move(eng::Vec3 world) {
        eng::Input::touchMove(0, screenOf(world));
        frames(1);
    }
    void up() {
        eng::Input::touchUp(0);
        frames(1);
    }
    // Press, carry to `to` and let go; then wait for the release routine and `settle` seconds.
    void drag(eng::Vec3 from, eng::Vec3 to, float settle = 0.6f) {
        down(from);
        move((from + to) * 0.5f);
        move(to);
        up();
        seconds(settle);
    }

    // A button on a screen canvas covering the screen rectangle (x, y, w, h) in pixels.
    eng::Button* uiButton(float x, float y, float w, float h) {
        auto* canvasObj = eng::GameObject::create("Canvas");
        canvasObj->addComponent<eng::Canvas>();
        auto* b = eng::GameObject::create("Button", &canvasObj->transform());
        auto* rt = b->addComponent<eng::RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->sizeDelta = {w, h};
        rt->setAnchoredPosition({x, y});
        b->addComponent<eng::Image>();
        return b->addComponent<eng::Button>();
    }

    static std::vector<int> orders(const eng::GameObject& g) {
        std::vector<int> out;
        for (auto* sr : g.getComponentsInChildren<eng::SpriteRenderer>(true)) out.push_back(sr->sortingOrder);
        return out;
    }

    eng::Engine engine;
    eng::GameObject* camObj = nullptr;
    eng::Camera* cam = nullptr;
    eng::GameObject* bg = nullptr;
    MainScript* mainScript = nullptr;
    SoundManager* sound = nullptr;
    ItemMover* mover = nullptr;
    eng::GameObject* leftStop = nullptr;
    eng::GameObject* rightStop = nullptr;
};

}  // namespace gw
