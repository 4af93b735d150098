// Engine workloads: a frame of a room, point and ray queries, and one drag and drop, built with the
// real engine (scene objects with sprite renderers and box colliders, our physics queries, injected
// input and the frame loop), headless, and the drawing of a room in a real window. Usage:
// workloads [idle_frame|point_query|ray_all_down|drag_drop|game_drop|draw_frame|draw_frame_720|all]
//
// Output lines:
//   RESULT name=<workload> n=<samples> median_us=.. p10_us=.. p90_us=.. mean_us=.. [extra fields]
//   CHECK name=<what> ok=<true|false>
//   STARTUP name=<workload> first_frame_ms=..
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/Screen.h"
#include "engine/time/Time.h"
#include "game/core/GameManager.h"
#include "game/input/MainScript.h"
#include "game/items/Interactable.h"
#include "game/items/ItemMover.h"

using Clock = std::chrono::steady_clock;

namespace {

// Taken before main() runs: the closest we get to the process start without asking the kernel.
const Clock::time_point g_processStart __attribute__((init_priority(101))) = Clock::now();

// ---- the shared definitions of the workloads ----

struct Lcg {
    uint32_t state;
    explicit Lcg(uint32_t seed) : state(seed) {}
    double next() {
        state = 1664525u * state + 1013904223u;  // mod 2^32 by unsigned overflow
        return state / 4294967296.0;
    }
    double u(double a, double b) { return a + (b - a) * next(); }
};

struct Box {
    double cx, cy, w, h;  // layout coordinates (y down)
};

std::vector<Box> scatter(uint32_t seed, int n, double W, double H) {
    Lcg r(seed);
    std::vector<Box> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Box b{};
        b.w = r.u(0.4, 1.2);
        b.h = r.u(0.4, 1.2);
        b.cx = r.u(b.w / 2, W - b.w / 2);
        b.cy = r.u(b.h / 2, H - b.h / 2);
        out.push_back(b);
    }
    return out;
}

struct Stats {
    std::vector<double> s;
    void add(double us) { s.push_back(us); }
    std::string line(const std::string& name, const std::string& extra = "") {
        std::sort(s.begin(), s.end());
        auto pct = [&](double q) { return s.empty() ? 0.0 : s[static_cast<size_t>(std::lround(q * double(s.size() - 1)))]; };
        double mean = 0;
        for (double v : s) mean += v;
        mean = s.empty() ? 0 : mean / double(s.size());
        char buf[512];
        std::snprintf(buf, sizeof buf, "RESULT name=%s n=%zu median_us=%.3f p10_us=%.3f p90_us=%.3f mean_us=%.3f%s", name.c_str(),
                      s.size(), pct(0.5), pct(0.1), pct(0.9), mean, extra.c_str());
        return buf;
    }
};

double usSince(Clock::time_point t0) { return std::chrono::duration<double, std::micro>(Clock::now() - t0).count(); }

void check(const std::string& name, bool ok) { std::printf("CHECK name=%s ok=%s\n", name.c_str(), ok ? "true" : "false"); }

void startup(const std::string& name) {
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - g_processStart).count();
    std::printf("STARTUP name=%s first_frame_ms=%.3f\n", name.c_str(), ms);
}

eng::Vec2 world(double lx, double ly) { return {float(lx), float(-ly)}; }

// One item: a sprite renderer with the shared white sprite scaled to w x h, and a w x h box.
eng::GameObject* makeItem(const Box& b, const std::shared_ptr<eng::Sprite>& white) {
    auto* g = eng::GameObject::create("Item");
    g->transform().setLocalPosition({float(b.cx), float(-b.cy), 0});
    g->transform().setLocalScale({float(b.w), float(b.h), 1});
    auto* sr = g->addComponent<eng::SpriteRenderer>();
    sr->sprite = white;
    auto* box = g->addComponent<eng::BoxCollider2D>();
    box->setSize({1, 1});  // scaled by the transform to w x h
    return g;
}

struct Room {
    std::unique_ptr<eng::Engine> engine;
    std::shared_ptr<eng::Sprite> white;
    eng::Camera* camera = nullptr;
    Room(float camX, float camY) {
        engine = std::make_unique<eng::Engine>();
        eng::Screen::setSize(1280, 720);
        eng::Time::setFixedDeltaTime(1.f / 60.f);
        white = eng::Sprite::makeSolid("white", 100, 100);  // 1 x 1 world units
        auto* cam = eng::GameObject::create("Camera");
        cam->tag = "MainCamera";
        cam->transform().setLocalPosition({camX, camY, -10});
        camera = cam->addComponent<eng::Camera>();
        camera->orthographicSize = 5;
    }
    void frame() { engine->step(1.f / 60.f); }
    eng::Vec2 toScreen(eng::Vec2 w) const {
        eng::Vec3 s = camera->worldToScreenPoint({w.x, w.y, 0});
        return {s.x, s.y};
    }
};

// The behaviour of idle_frame: polls the primary pointer and returns when nothing is pressed.
class PointerPoller : public eng::Component {
public:
    int presses = 0;
    void update() override {
        if (!eng::Input::getMouseButton(0)) return;
        ++presses;
    }
};

// A box's edges in world units, computed in float from the placed values, as the scene has them.
struct Edges {
    float minx, maxx, miny, maxy;
};
Edges edgesOf(const Box& b) {
    float cx = float(b.cx), cy = -float(b.cy), hw = float(b.w) * 0.5f, hh = float(b.h) * 0.5f;
    return {cx - hw, cx + hw, cy - hh, cy + hh};
}

bool boxContains(const Box& b, eng::Vec2 p) {
    Edges e = edgesOf(b);
    return p.x >= e.minx && p.x <= e.maxx && p.y >= e.miny && p.y <= e.maxy;
}

// Boxes crossed by the segment from p straight down `len` units. A ray that runs exactly along a
// box's side may or may not hit it: `slack` widens (> 0) or narrows (< 0) the box to bound the count.
bool boxOnRayDown(const Box& b, eng::Vec2 p, float len, float slack = 0) {
    Edges e = edgesOf(b);
    return p.x >= e.minx - slack && p.x <= e.maxx + slack && e.miny - slack <= p.y && e.maxy + slack >= p.y - len;
}
// True when `count` lies between the hits certain (boxes narrowed by 1e-4) and possible (widened).
bool rayCountPlausible(const std::vector<Box>& boxes, eng::Vec2 p, float len, size_t count) {
    size_t lo = 0, hi = 0;
    for (auto& b : boxes) {
        lo += boxOnRayDown(b, p, len, -1e-4f);
        hi += boxOnRayDown(b, p, len, 1e-4f);
    }
    return lo <= count && count <= hi;
}

// ---- 1. idle_frame ----
void idleFrame() {
    Room room(8, -5);
    for (auto& b : scatter(1, 300, 30, 10)) makeItem(b, room.white);
    eng::GameObject::create("Poller")->addComponent<PointerPoller>();
    bool oneStep = true;
    room.frame();
    startup("idle_frame");
    for (int i = 0; i < 500; ++i) {
        room.frame();
        oneStep = oneStep && room.engine->physicsStepsLastFrame() == 1;
    }
    Stats st;
    for (int i = 0; i < 5000; ++i) {
        auto t0 = Clock::now();
        room.frame();
        st.add(usSince(t0));
        oneStep = oneStep && room.engine->physicsStepsLastFrame() == 1;
    }
    std::puts(st.line("idle_frame").c_str());
    check("idle_frame_one_physics_step_per_frame", oneStep);
}

// The room of the query workloads: Scatter(2, 2000, 40, 25), and 10,000 seeded points in it.
struct QueryRoom {
    Room room{20, -12.5f};
    std::vector<Box> boxes = scatter(2, 2000, 40, 25);
    explicit QueryRoom(const char* name) {
        for (auto& b : boxes) makeItem(b, room.white);
        room.frame();
        startup(name);
    }
    static std::vector<eng::Vec2> points(uint32_t seed) {
        Lcg r(seed);
        std::vector<eng::Vec2> pts;
        for (int i = 0; i < 10000; ++i) {
            double x = r.u(0, 40), y = r.u(0, 25);
            pts.push_back(world(x, y));
        }
        return pts;
    }
};

// ---- 2. point_query ----
void pointQuery() {
    QueryRoom q("point_query");
    auto& boxes = q.boxes;
    std::vector<eng::Vec2> pts = QueryRoom::points(3);
    bool countsOk = true;
    long hits = 0;
    for (auto& p : pts) {  // untimed pass, checked against a brute-force count
        auto found = eng::Physics2D::overlapCircleAll(p, 0);
        int brute = 0;
        for (auto& b : boxes) brute += boxContains(b, p);
        countsOk = countsOk && int(found.size()) == brute;
        hits += long(found.size());
    }
    Stats st;
    size_t sink = 0;
    for (int batch = 0; batch < 100; ++batch) {
        auto t0 = Clock::now();
        for (int i = 0; i < 100; ++i) sink += eng::Physics2D::overlapCircleAll(pts[size_t(batch * 100 + i)], 0).size();
        st.add(usSince(t0) / 100.0);
    }
    Stats empty;
    for (int i = 0; i < 1000; ++i) {
        auto t0 = Clock::now();
        sink += eng::Physics2D::overlapCircleAll({-50, 50}, 0).size();
        empty.add(usSince(t0));
    }
    std::sort(empty.s.begin(), empty.s.end());
    char extra[128];
    std::snprintf(extra, sizeof extra, " avg_hits=%.3f empty_call_us=%.3f", double(hits) / double(pts.size()), empty.s[empty.s.size() / 2]);
    std::puts(st.line("point_query", extra).c_str());
    check("point_query_matches_brute_force", countsOk && sink > 0);
}

// ---- 3. ray_all_down ----
void rayAllDown() {
    QueryRoom q("ray_all_down");
    auto& boxes = q.boxes;
    std::vector<eng::Vec2> origins = QueryRoom::points(4);
    bool countsOk = true, orderOk = true;
    long hits = 0;
    for (size_t i = 0; i < origins.size(); ++i) {
        auto found = eng::Physics2D::raycastAll(origins[i], {0, -1}, 100);
        countsOk = countsOk && rayCountPlausible(boxes, origins[i], 100, found.size());
        for (size_t k = 1; k < found.size(); ++k) orderOk = orderOk && found[k - 1].distance <= found[k].distance;
        hits += long(found.size());
    }  // this untimed pass also warms up (the first 1,000 are what the warm-up needs)
    Stats st;
    size_t sink = 0;
    for (auto& o : origins) {
        auto t0 = Clock::now();
        sink += eng::Physics2D::raycastAll(o, {0, -1}, 100).size();
        st.add(usSince(t0));
    }
    char extra[64];
    std::snprintf(extra, sizeof extra, " avg_hits=%.3f", double(hits) / double(origins.size()));
    std::puts(st.line("ray_all_down", extra).c_str());
    check("ray_all_down_matches_brute_force", countsOk && sink > 0);
    check("ray_all_down_nearest_first", orderOk);
}

// ---- 4. drag_drop ----

// The pile of 30 touching 0.8 x 0.8 items: rows outer, seed 6, cx then cy per item.
std::vector<Box> pileBoxes() {
    Lcg r6(6);
    std::vector<Box> out;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 6; ++col) {
            Box b{};
            b.cx = 24 + 0.75 * col + r6.u(-0.02, 0.02);
            b.cy = 5.5 + 0.75 * row + r6.u(-0.02, 0.02);
            b.w = b.h = 0.8;
            out.push_back(b);
        }
    return out;
}

// Picks the hit with the highest order under a press, raises it to 1000 and carries it.
class DragBehaviour : public eng::Component {
public:
    eng::Camera* camera = nullptr;
    eng::Ref<eng::GameObject> held;
    eng::Vec2 offset{};
    bool movedThisFrame = false;
    void update() override {
        movedThisFrame = false;
        eng::Vec3 s = eng::Input::mousePosition();
        eng::Vec3 w = camera->screenToWorldPoint(s);
        eng::Vec2 p{w.x, w.y};
        if (eng::Input::getMouseButtonDown(0)) {
            int best = -1;
            for (auto* c : eng::Physics2D::overlapCircleAll(p, 0)) {
                auto* sr = c->gameObject().getComponent<eng::SpriteRenderer>();
                if (sr && sr->sortingOrder > best) {
                    best = sr->sortingOrder;
                    held = &c->gameObject();
                }
            }
            if (held) {
                held->getComponent<eng::SpriteRenderer>()->sortingOrder = 1000;
                eng::Vec3 c = held->transform().position();
                offset = {c.x - p.x, c.y - p.y};
            }
        } else if (eng::Input::getMouseButton(0) && held) {
            held->transform().setPosition({p.x + offset.x, p.y + offset.y, 0});
            movedThisFrame = true;
        } else if (eng::Input::getMouseButtonUp(0)) {
            released = held;
            held = nullptr;
        }
    }
    eng::Ref<eng::GameObject> released;
};

void dragDrop() {
    Room room(22, -5);
    auto boxes = scatter(5, 270, 30, 10);
    for (auto& b : boxes) makeItem(b, room.white);
    std::vector<eng::GameObject*> pile;
    for (auto& b : pileBoxes()) pile.push_back(makeItem(b, room.white));
    auto layoutY = [](eng::GameObject* g) { return -g->transform().position().y; };
    auto relayer = [&] {
        std::stable_sort(pile.begin(), pile.end(), [&](auto* a, auto* b) { return layoutY(a) < layoutY(b); });
        for (size_t i = 0; i < pile.size(); ++i) pile[i]->getComponent<eng::SpriteRenderer>()->sortingOrder = int(1 + i);
    };
    relayer();
    auto* drag = eng::GameObject::create("Drag")->addComponent<DragBehaviour>();
    drag->camera = room.camera;
    room.frame();
    startup("drag_drop");

    Lcg r7(7);
    Stats drop, dragFrames;
    long hitsPoint = 0, hitsRay = 0;
    bool countsOk = true, orderOk = true, oneStep = true;
    const int warm = 10, timed = 200;
    for (int k = 0; k < warm + timed; ++k) {
        eng::GameObject* target = pile[size_t(k % 30)];
        eng::Vec3 c = target->transform().position();
        eng::Vec2 start{c.x, c.y};
        double tx = r7.u(24, 27.75), ty = r7.u(5.5, 8.5);
        eng::Vec2 T = world(tx, ty);
        eng::Input::touchDown(0, room.toScreen(start));
        room.frame();
        for (int i = 1; i <= 30; ++i) {
            eng::Vec2 p = start + (T - start) * (float(i) / 30.f);
            eng::Input::touchMove(0, room.toScreen(p));
            auto t0 = Clock::now();
            room.frame();
            double us = usSince(t0);
            oneStep = oneStep && room.engine->physicsStepsLastFrame() == 1;
            // The first move frame only starts the carry; the other 29 move the held item.
            if (k >= warm && i > 1 && drag->movedThisFrame) dragFrames.add(us);
        }
        eng::Input::touchUp(0);
        room.frame();
        // The drop step: the only timed part.
        auto t0 = Clock::now();
        auto under = eng::Physics2D::overlapCircleAll(T, 0);
        auto below = eng::Physics2D::raycastAll(T, {0, -1}, 100);
        relayer();
        double us = usSince(t0);
        if (k < warm) continue;
        drop.add(us);
        hitsPoint += long(under.size());
        hitsRay += long(below.size());
        // Checks, untimed: brute force over every box, nearest first, and the pile's order.
        std::vector<Box> all = boxes;
        for (auto* g : pile) {
            eng::Vec3 pc = g->transform().position();
            all.push_back(Box{pc.x, -pc.y, 0.8, 0.8});
        }
        int brutePoint = 0;
        for (auto& b : all) brutePoint += boxContains(b, T);
        countsOk = countsOk && brutePoint == int(under.size()) && rayCountPlausible(all, T, 100, below.size());
        for (size_t i = 1; i < pile.size(); ++i) {
            orderOk = orderOk && layoutY(pile[i - 1]) <= layoutY(pile[i]) &&
                      pile[i]->getComponent<eng::SpriteRenderer>()->sortingOrder == int(i + 1);
        }
    }
    char extra[128];
    std::snprintf(extra, sizeof extra, " avg_hits_point=%.3f avg_hits_ray=%.3f", double(hitsPoint) / timed, double(hitsRay) / timed);
    std::puts(drop.line("drag_drop", extra).c_str());
    std::puts(dragFrames.line("drag_frame").c_str());
    check("drag_drop_matches_brute_force", countsOk);
    check("drag_drop_pile_order", orderOk);
    check("drag_drop_one_physics_step_per_frame", oneStep);
}

// ---- 5. game_drop: the game's own drop over the pile of drag_drop ----
// The pile items are real items (Interactable) over a floor tagged "Ground"; each cycle one of them
// is let go at the same seeded targets and its InteractedWith() is timed: the overlap under it finds
// the floor, and the ground re-layering walks the cluster it touches (and the items above it).
void gameDrop() {
    Room room(22, -5);
    for (auto& b : scatter(5, 270, 30, 10)) makeItem(b, room.white);
    auto* floor = eng::GameObject::create("Floor");
    floor->tag = "Ground";
    floor->transform().setLocalPosition({26.5f, -7.5f, 0});
    floor->addComponent<eng::BoxCollider2D>()->setSize({9, 6});
    auto* dispatcher = eng::GameObject::create("MainScript");
    dispatcher->addComponent<MainScript>()->minimumSortingOrderForScene = 1;
    std::vector<Interactable*> pile;
    for (auto& b : pileBoxes()) pile.push_back(makeItem(b, room.white)->addComponent<Interactable>());
    room.frame();
    room.frame();
    startup("game_drop");
    pile.front()->ChangeMySortingOrderAccordingToWorld();

    Lcg r7(7);
    Stats drop;
    bool settled = true;
    const int warm = 10, timed = 200;
    for (int k = 0; k < warm + timed; ++k) {
        std::stable_sort(pile.begin(), pile.end(), [](Interactable* a, Interactable* b) {
            return a->GetLowesetSortingOrder() < b->GetLowesetSortingOrder();
        });
        Interactable* it = pile[size_t(k % 30)];
        double tx = r7.u(24, 27.75), ty = r7.u(5.5, 8.5);
        eng::Vec2 T = world(tx, ty);
        it->transform().setPosition({T.x, T.y, 0});  // let go here, as the mover leaves it
        it->holdDragLock();  // as the mover leaves it
        auto t0 = Clock::now();
        it->InteractedWith();
        double us = usSince(t0);
        settled = settled && !ItemMover::stop && it->transform().parent() == nullptr;
        room.frame();
        if (k >= warm) drop.add(us);
    }
    std::puts(drop.line("game_drop").c_str());
    check("game_drop_settles_on_the_floor", settled);
}

}  // namespace

// ---- 5. draw_frame: drawing in a real window ----
// The room of idle_frame with the shared item picture on every item (every fifth turned by 15
// degrees) over a stretched opaque background, drawn in a window of w x h pixels without vertical
// sync. A sample is one whole frame: input, the engine frame, drawing and presenting.
// The pictures live in the team's bench-assets folder, in the shared folder beside the checkout (a
// worktree one folder deeper looks a level further up); PP_BENCH_ASSETS names another folder.
std::filesystem::path benchAssets() {
    if (const char* e = SDL_getenv("PP_BENCH_ASSETS"); e && *e) return e;
    std::filesystem::path root(PP_SOURCE_DIR);
    for (auto p : {root / ".." / "shared" / "bench-assets", root / ".." / ".." / "shared" / "bench-assets"})
        if (std::filesystem::exists(p)) return p.lexically_normal();
    return (root / ".." / "shared" / "bench-assets").lexically_normal();
}

void drawFrame(const std::string& name, int w, int h) {
    auto itemPng = benchAssets() / "item.png", bgPng = benchAssets() / "background.png";
    if (!std::filesystem::exists(itemPng) || !std::filesystem::exists(bgPng)) {
        std::printf("SKIP name=%s reason=no bench assets in %s\n", name.c_str(), benchAssets().string().c_str());
        return;
    }
    const char* display = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (!(display && *display) && !(wayland && *wayland)) {
        std::printf("SKIP name=%s reason=no display\n", name.c_str());
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    auto engine = std::make_unique<eng::Engine>();
    eng::Time::setFixedDeltaTime(1.f / 60.f);
    std::string err;
    if (!eng::Graphics::openWindow(w, h, "draw_frame", err)) {
        std::printf("SKIP name=%s reason=%s\n", name.c_str(), err.c_str());
        return;
    }
    // 64 x 64 pixels make one world unit: scaled by the transform to w x h.
    auto item = eng::Sprite::make("item", itemPng.string(), 64, 64, 64.f, {0.5f, 0.5f});
    auto background = eng::Sprite::make("background", bgPng.string(), 3000, 1000, 100.f, {0.5f, 0.5f});
    auto* cam = eng::GameObject::create("Camera");
    cam->tag = "MainCamera";
    cam->transform().setLocalPosition({8, -5, -10});
    auto* camera = cam->addComponent<eng::Camera>();
    camera->orthographicSize = 5;
    auto* bg = eng::GameObject::create("Background");
    bg->transform().setLocalPosition({15, -5, 0});
    auto* bgr = bg->addComponent<eng::SpriteRenderer>();
    bgr->sprite = background;
    bgr->sortingOrder = -1;
    int i = 0;
    for (auto& b : scatter(1, 300, 30, 10)) {
        auto* g = makeItem(b, item);
        if (i++ % 5 == 0) g->transform().setLocalEulerAngles({0, 0, 15});
    }
    eng::GameObject::create("Poller")->addComponent<PointerPoller>();
    auto frame = [&] {
        eng::Vec3 p = cam->transform().localPosition();
        p.x += 0.01f;
        cam->transform().setLocalPosition(p);
        eng::Graphics::pumpEvents();
        engine->step(1.f / 60.f);
        eng::Graphics::renderFrame();
    };
    frame();
    startup(name);
    for (int k = 0; k < 119; ++k) frame();
    Stats st;
    auto t0 = Clock::now();
    for (int k = 0; k < 600; ++k) {
        auto f0 = Clock::now();
        frame();
        st.add(usSince(f0));
    }
    double total = usSince(t0);
    char extra[160];
    std::snprintf(extra, sizeof extra, " fps=%.1f renderer=%s", 600.0 / (total / 1e6), eng::Graphics::rendererName().c_str());
    std::puts(st.line(name, extra).c_str());
    eng::Graphics::close();
}

void drawFrame2400() { drawFrame("draw_frame", 2400, 1080); }
void drawFrame720() { drawFrame("draw_frame_720", 1280, 720); }

int main(int argc, char** argv) {
    std::string which = argc > 1 ? argv[1] : "all";
    std::vector<std::pair<std::string, std::function<void()>>> all = {
        {"idle_frame", idleFrame}, {"point_query", pointQuery}, {"ray_all_down", rayAllDown}, {"drag_drop", dragDrop}, {"game_drop", gameDrop},
        {"draw_frame", drawFrame2400}, {"draw_frame_720", drawFrame720}};
    bool ran = false;
    for (auto& [name, fn] : all)
        if (which == "all" || which == name) {
            fn();
            ran = true;
        }
    if (!ran) {
        std::fprintf(stderr, "usage: workloads [idle_frame|point_query|ray_all_down|drag_drop|game_drop|draw_frame|draw_frame_720|all]\n");
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
