// The play world: a frame of a room full of resting items, a drop that re-layers a cluster, and
// "Home" with ten times its items (its first frame and one drop).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"
#include "engine/services/Screen.h"
#include "game/input/CameraController.h"
#include "game/input/MainScript.h"
#include "game/items/Interactable.h"
#include "game/items/ItemMover.h"
#include "game/items/PlacingObjectData.h"

namespace {

constexpr float kDt = 1.f / 60.f;

std::shared_ptr<eng::Sprite> g_sprite;

eng::GameObject* spriteObject(const std::string& name, eng::Vec3 pos, float w, float h, int order, eng::Transform* parent) {
    if (!g_sprite) g_sprite = eng::Sprite::makeSolid("bench_item", 80, 80);
    auto* g = eng::GameObject::create(name, parent);
    g->transform().setPosition(pos);
    auto* sr = g->addComponent<eng::SpriteRenderer>();
    sr->sprite = g_sprite;
    sr->sortingOrder = order;
    g->addComponent<eng::BoxCollider2D>()->setSize({w, h});
    return g;
}

// A room like the first one: camera, dispatcher, mover, a floor, shelves with points.
struct Room {
    eng::GameObject* room = nullptr;
    eng::GameObject* floor = nullptr;
    std::vector<eng::Ref<eng::Collider2D>> areas;

    Room() {
        eng::Screen::setSize(1280, 720);
        auto* cam = eng::GameObject::create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().setPosition({0, 0, -10});
        cam->addComponent<eng::Camera>()->orthographicSize = 2.88f;
        room = eng::GameObject::create("Room");
        auto* bg = eng::GameObject::create("Background", &room->transform());
        auto* bgs = bg->addComponent<eng::SpriteRenderer>();
        bgs->sprite = eng::Sprite::makeSolid("bench_bg", 3000, 600);
        bgs->sortingOrder = -100;
        cam->addComponent<CameraController>();
        auto dispatcher = eng::GameObject::createDetached("MainScript");
        auto* ms = dispatcher->addComponent<MainScript>();
        ms->bgTransform = &bg->transform();
        ms->minimumSortingOrderForScene = 10;
        eng::SceneManager::activeScene()->adopt(std::move(dispatcher));
        auto* mover = eng::GameObject::create("ItemMover")->addComponent<ItemMover>();
        mover->interactableLayer = eng::LayerMask::of({"InteractableObject"});
        floor = eng::GameObject::create("Floor", &room->transform());
        floor->tag = "Ground";
        floor->transform().setPosition({0, -2.3f, 0});
        floor->addComponent<eng::BoxCollider2D>()->setSize({30, 1.3f});
        for (int s = 0; s < 6; ++s) {
            auto* shelf = spriteObject("Shelf" + std::to_string(s), {-12.5f + 5 * s, 1, 0}, 3.4f, 1.6f, 2, &room->transform());
            auto* a = shelf->addComponent<PlacingObjectData>();
            for (int p = 0; p < 3; ++p) {
                auto* pt = eng::GameObject::create("P" + std::to_string(p), &shelf->transform());
                pt->transform().setLocalPosition({-1.f + p, 0.75f, 0});
                a->arrayOfPoints.emplace_back(&pt->transform());
            }
            areas.emplace_back(a->areaCollider());
        }
    }
    Interactable* item(const std::string& name, eng::Vec3 pos, bool onGround) {
        auto* g = spriteObject(name, pos, 0.8f, 0.8f, 10, &room->transform());
        addPart(*g);
        auto* it = g->addComponent<Interactable>();
        it->isAlreadyOnGround = onGround;
        it->arrayOfAreasToCollideWith = areas;
        return it;
    }
    // A second renderer on every item, as most drawn items have.
    static void addPart(eng::GameObject& g) {
        auto* part = eng::GameObject::create(g.name + "Part", &g.transform());
        auto* sr = part->addComponent<eng::SpriteRenderer>();
        sr->sprite = g_sprite;
        sr->sortingOrder = 11;
    }
};

// 300 items resting on the floor and the shelves' fronts, none moving: the cost of a quiet frame.
void BM_HomeFrameWith300RestingItems(benchmark::State& state) {
    eng::Engine engine;
    Room r;
    for (int i = 0; i < 300; ++i) {
        float x = -14.5f + float(i % 60) * 0.49f;
        float y = -2.6f + float(i / 60) * 0.12f;
        r.item("Item" + std::to_string(i), {x, y, 0}, false);
    }
    engine.step(kDt);
    engine.step(kDt);
    for (auto _ : state) engine.step(kDt);
}
BENCHMARK(BM_HomeFrameWith300RestingItems)->Unit(benchmark::kMicrosecond);

// Letting an item go over the floor beside a row of 29 touching items: one ground re-layering of a
// 30-item cluster (its overlap queries, the ray up, and reordering 60 renderers).
void BM_DropRelayersA30ItemCluster(benchmark::State& state) {
    eng::Engine engine;
    Room r;
    for (int i = 0; i < 29; ++i) r.item("Row" + std::to_string(i), {-7.f + 0.5f * float(i), -2.3f + 0.01f * float(i % 3), 0}, false);
    Interactable* dropped = r.item("Dropped", {-7.4f, -2.2f, 0}, false);
    engine.step(kDt);
    engine.step(kDt);
    for (auto _ : state) {
        dropped->InteractedWith();
        benchmark::DoNotOptimize(dropped->GetHighestSortingOrder());
    }
    state.counters["order_after"] = double(dropped->GetLowesetSortingOrder());
}
BENCHMARK(BM_DropRelayersA30ItemCluster)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- "Home" with ten times its items: each item and nine copies of it, a little apart, so
// every group of touching items on the floor is ten times as large ----

namespace home10 {

struct Room {
    eng::Engine engine;
    std::vector<Interactable*> items;
    Room() {
        eng::Screen::setSize(1280, 720);
        eng::SceneFiles::install();
        std::string error;
        if (!eng::SceneFiles::loadBuildList(error) || !eng::SceneManager::loadNow("Home", &error)) {
            std::fprintf(stderr, "Home: %s\n", error.c_str());
            std::abort();
        }
        std::vector<eng::GameObject*> originals;
        eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& root) {
            root.visit([&](eng::GameObject& g) {
                eng::GameObject* p = g.parent();
                if (g.getComponent<Interactable>() && !(p && p->getComponentInParent<Interactable>()))
                    originals.push_back(&g);
            });
        });
        for (eng::GameObject* g : originals)
            for (int k = 1; k < 10; ++k) {
                eng::GameObject* copy = eng::instantiate(*g, g->transform().parent());
                copy->transform().setPosition(g->transform().position() + eng::Vec3{0.06f * float(k), 0, 0});
            }
        eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& root) {
            for (auto* it : root.getComponentsInChildren<Interactable>(true)) items.push_back(it);
        });
    }
};

// The first frame: every item's first run, the floor items re-layering their groups.
void BM_Home10xItemsFirstFrame(benchmark::State& state) {
    size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto room = std::make_unique<Room>();
        n = room->items.size();
        state.ResumeTiming();
        room->engine.step(kDt);
        state.PauseTiming();
        room.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = double(n);
}
BENCHMARK(BM_Home10xItemsFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// One drop on the floor, inside the largest group.
void BM_Home10xItemsDrop(benchmark::State& state) {
    Room room;
    room.engine.step(kDt);
    room.engine.step(kDt);
    Interactable* dropped = nullptr;
    size_t best = 0;
    for (Interactable* it : room.items) {
        if (!it->isAlreadyOnGround || it->ChildOfPAO) continue;
        auto* box = it->getComponent<eng::BoxCollider2D>();
        size_t touching = box ? eng::Physics2D::overlapColliderAll(*box).size() : 0;
        if (touching > best) {
            best = touching;
            dropped = it;
        }
    }
    if (!dropped) {
        state.SkipWithError("no floor item");
        return;
    }
    eng::Vec3 at = dropped->transform().position();
    for (auto _ : state) {
        dropped->transform().setPosition(at);  // it has just been let go: the world has changed
        dropped->ChangeMySortingOrderAccordingToWorld();
    }
    state.counters["touching"] = double(best);
}
BENCHMARK(BM_Home10xItemsDrop)->Unit(benchmark::kMicrosecond);

}  // namespace home10
