// Finger-sized targets: every thing a child can press or pick takes presses in an area at least a
// fingertip across (9 mm on a 6.5-inch 2400 x 1080 phone: 144 px there), beside its own picture
// where nothing else takes the press; where such areas meet, what is drawn in front wins, and a
// thing's own picture always keeps its presses.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/LoadedScenes.h"
#include "engine/input/ColliderPointer.h"
#include "engine/input/TouchArea.h"
#include "engine/scene/SceneFiles.h"
#include "engine/services/Settings.h"
#include "engine/ui/UiSystem.h"
#include "game/lunchbox/LunchFood.h"
#include "game/lunchbox/TrayLevel.h"
#include "game/props/StateChangerObject.h"
#include "tests/game/GameWorld.h"
#include "tests/game/RoomTest.h"

namespace {

constexpr float kFingerPx = 144;  // 9 mm at about 16 px per mm

// ---------------------------------------------------------------- a press beside a small thing

struct SmallThings : ::testing::Test {
    gw::World w;
    // Half a finger in world units through the test camera, less a hair: still inside the grown area.
    float reach() const { return 0.5f * eng::TouchArea::fingerWorld(w.cam) - 0.01f; }
    eng::GameObject* held() const { return ItemMover::selectedItem.get(); }
    void release() {
        w.up();
        w.seconds(1);
    }
};

TEST_F(SmallThings, APressAtTheEdgeOfASmallItemsFingerSizedAreaPicksItAndJustBeyondPicksNothing) {
    Interactable* pencil = w.item("Pencil", {0, 0, 0}, 0.3f, 0.1f, 5);
    w.begin();
    ASSERT_GT(reach(), 0.3f) << "the pencil must be smaller than a finger for this case";

    w.down({0, reach(), 0});
    EXPECT_EQ(held(), &pencil->gameObject()) << "above its picture, within a finger";
    release();
    w.down({reach(), 0, 0});
    EXPECT_EQ(held(), &pencil->gameObject()) << "beside it, within a finger";
    release();
    w.down({0, reach() + 0.05f, 0});
    EXPECT_EQ(held(), nullptr) << "beyond a finger";
    release();
    // Nothing about where it rests changed: its own collider is as it was.
    EXPECT_NEAR(pencil->gameObject().getComponent<eng::BoxCollider2D>()->bounds().size().y, 0.1f, 1e-4f);
}

TEST_F(SmallThings, WhereFingerSizedAreasMeetTheFrontOneWinsAndAnOwnPictureKeepsItsPress) {
    // Two small items side by side, the right one drawn in front; both margins reach between them.
    Interactable* back = w.item("Back", {-0.25f, 0, 0}, 0.2f, 0.2f, 3);
    Interactable* front = w.item("Front", {0.25f, 0, 0}, 0.2f, 0.2f, 8);
    w.begin();

    w.down({0, 0.25f, 0});  // on neither picture, in both grown areas
    EXPECT_EQ(held(), &front->gameObject());
    release();
    w.down({-0.25f, 0, 0});  // on the back one's own picture, which the front one's margin reaches
    EXPECT_EQ(held(), &back->gameObject());
    release();

    // A big item drawn behind, under the small one's margin: the press is on its own picture, so
    // it keeps it.
    Interactable* big = w.item("Big", {0, -1.2f, 0}, 2, 1, 1);
    w.frames(1);
    w.down({0.25f, -0.75f, 0});
    EXPECT_EQ(held(), &big->gameObject());
    release();
}

TEST_F(SmallThings, APressInASmallButtonsFingerSizedMarginClicksItUnlessSomethingInFrontIsThere) {
    float finger = eng::TouchArea::fingerPixels();
    eng::Button* small = w.uiButton(400, 300, 40, 40);
    int clicks = 0;
    small->onClick.add(small, 1, [&] { ++clicks; });
    w.begin();
    auto tap = [&](float x, float y) {
        eng::Input::touchDown(0, {x, y});
        w.frames(1);
        eng::Input::touchUp(0);
        w.frames(2);
    };
    tap(420, 320 + finger / 2 - 2);
    EXPECT_EQ(clicks, 1) << "within a finger above the button";
    tap(420, 320 + finger / 2 + 4);
    EXPECT_EQ(clicks, 1) << "beyond a finger";

    // A panel drawn in front, next to the button, keeps its own presses.
    auto* canvasObj = eng::GameObject::create("Front");
    canvasObj->addComponent<eng::Canvas>()->sortingOrder = 5;
    auto* panel = eng::GameObject::create("Panel", &canvasObj->transform());
    auto* rt = panel->addComponent<eng::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->sizeDelta = {200, 200};
    rt->setAnchoredPosition({445, 250});
    panel->addComponent<eng::Image>();
    w.frames(1);
    tap(450, 320);
    EXPECT_EQ(clicks, 1) << "on the panel in front, within the button's margin";
    tap(420, 320);
    EXPECT_EQ(clicks, 2) << "the button's own picture";
}

TEST_F(SmallThings, APressBesideASmallPointerTargetReachesItUnlessAnotherTargetHoldsThePoint) {
    auto target = [&](const char* name, eng::Vec3 at, float size) {
        auto* g = eng::GameObject::create(name);
        g->transform().setPosition(at);
        gw::addSprite(*g, size, size, 4);
        gw::addBox(*g, size, size);
        return g->addComponent<StateChangerObject>();
    };
    StateChangerObject* knob = target("Knob", {0, 0, 0}, 0.2f);
    StateChangerObject* lever = target("Lever", {0.5f, 0, 0}, 0.4f);
    w.begin();
    auto pickedAt = [](eng::Vec3 p) -> eng::GameObject* {
        eng::Collider2D* c = eng::ColliderPointer::pick(p.xy());
        return c ? &c->gameObject() : nullptr;
    };
    EXPECT_EQ(pickedAt({0, reach(), 0}), &knob->gameObject());
    EXPECT_EQ(pickedAt({-reach(), 0, 0}), &knob->gameObject());
    EXPECT_EQ(pickedAt({0, reach() + 0.05f, 0}), nullptr);
    EXPECT_EQ(pickedAt({0.31f, 0, 0}), &lever->gameObject()) << "the lever's own picture, in the knob's margin";
}

// The kitchen's pencil lies on the easel's tray, far thinner than a finger: a press just above
// it, within a finger, picks it up; where it rests is what it always was.
struct KitchenPencil : room::RoomTest {
    KitchenPencil() : RoomTest("Kitchen") {}
};

TEST_F(KitchenPencil, APressAboveTheThinPencilWithinAFingerPicksItUp) {
    eng::GameObject* pencil = obj("Room/Easel/Tray/P0/Pencil");
    ASSERT_NE(pencil, nullptr);
    lookAt(pencil->transform().position().x);
    frames(1);
    eng::Bounds2D own = pencil->getComponent<eng::BoxCollider2D>()->bounds();
    float half = 0.5f * eng::TouchArea::fingerWorld(cam());
    ASSERT_LT(own.size().y, 2 * half) << "the pencil is thinner than a finger";
    eng::Vec3 resting = pencil->transform().position();

    down({own.center().x, own.center().y + half + 0.05f, 0});
    EXPECT_EQ(ItemMover::selectedItem.get(), nullptr) << "beyond a finger";
    up();
    seconds(0.5f);
    down({own.center().x, own.center().y + half - 0.02f, 0});
    EXPECT_EQ(ItemMover::selectedItem.get(), pencil) << "above its picture, within a finger";
    up();
    seconds(1.5f);
    EXPECT_NEAR((pencil->transform().position() - resting).length(), 0, 0.01f) << "let go where it was: back on its spot";
    expectUnlocked();
}

// The tray level's tray buttons are drawn smaller than a finger on a phone: a press beside one,
// within a finger, opens its tray.
struct TrayButtons : room::RoomTest {
    TrayButtons() : RoomTest("Level1") {}
    void SetUp() override {
        GameManager::Instance().selectedlevelNo = 10;
        RoomTest::SetUp();
    }
};

TEST_F(TrayButtons, APressBesideATrayButtonWithinAFingerOpensItsTray) {
    eng::GameObject* button = obj("Levels/TrayLevel/TrayArea/TrayMain/Holder1/Button");
    ASSERT_NE(button, nullptr);
    auto* tray = comp<TraysController>("Levels/TrayLevel/TrayArea/TrayMain/Holder1/Tray1");
    ASSERT_NE(tray, nullptr);
    eng::Bounds2D own = button->getComponent<eng::Collider2D>()->bounds();
    float half = 0.5f * eng::TouchArea::fingerWorld(cam());
    ASSERT_LT(own.size().x, 2 * half) << "the button is smaller than a finger here";
    tap({own.center().x + half - 0.02f, own.center().y, 0});
    seconds(0.2f);
    EXPECT_EQ(tray->TrayType, ControllerTray::ActiveTray);
}

// ---------------------------------------------------------------- the rooms at 2400 x 1080

// Loads a scene at the size of a 6.5-inch 20:9 phone, with the camera fitted as the game fits it.
class AtPhoneSize : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        eng::Screen::setSize(2400, 1080);
        eng::Random::seed(1);
        eng::Settings::shared().setFloat("CameraSize", 0);
        eng::SceneFiles::install();
        std::string error;
        ASSERT_TRUE(eng::SceneFiles::loadBuildList(error)) << error;
        std::string scene = GetParam();
        if (auto dot = scene.find(':'); dot != std::string::npos) {
            GameManager::Instance().selectedlevelNo = std::stoi(scene.substr(dot + 1));
            scene = scene.substr(0, dot);
        }
        ASSERT_TRUE(eng::SceneManager::loadNow(scene, &error)) << error;
        frames(4);
    }
    void TearDown() override {
        eng::Settings::shared().setFloat("CameraSize", 0);
        eng::Screen::setSize(1280, 720);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(gw::kDt);
    }
    eng::Engine engine;
};

template <class T>
std::vector<T*> everywhere() {
    std::vector<T*> out;
    eng::LoadedScenes::forEachRoot([&](eng::GameObject& root) {
        for (T* t : root.getComponentsInChildren<T>()) out.push_back(t);
    });
    return out;
}

void showAllUnder(eng::GameObject& g) {
    for (auto& child : g.childObjects()) {
        child->setActive(true);
        showAllUnder(*child);
    }
}

bool answersPointer(const eng::GameObject& g) {
    for (auto& c : g.components())
        if (c->takesPointer() && c->isActiveAndEnabled()) return true;
    return false;
}

// Points across a finger-sized square about `c` (pixels `ppu` per unit), on its edges and corners.
std::vector<eng::Vec2> probes(eng::Vec2 c, float ppu) {
    float d = (kFingerPx / 2 - 1) / ppu;
    return {{c.x - d, c.y}, {c.x + d, c.y}, {c.x, c.y - d}, {c.x, c.y + d},
            {c.x - d, c.y - d}, {c.x + d, c.y - d}, {c.x - d, c.y + d}, {c.x + d, c.y + d}};
}

// Whether a press at `p` goes to some pressable thing other than `self` by the rule: another
// item is picked there, another thing's own area holds it, or another thing wins the margin there.
bool takenByAnother(eng::Vec2 p, const void* self) {
    // An item the mover picks there by its own rules (the front one within reach of the finger).
    if (ItemMover* mover = ItemMover::instance.get())
        if (Interactable* it = mover->ItemUnder({p.x, p.y, 0}); it && static_cast<const eng::TouchTarget*>(it) != self)
            return true;
    eng::TouchArea::MarginWinner m = eng::TouchArea::marginWinner(p);
    if (m) return m.target != self && (!m.collider || &m.collider->gameObject() != self);
    std::vector<eng::Bounds2D> areas;
    for (eng::TouchTarget* t : everywhere<eng::TouchTarget>()) {
        auto* comp = dynamic_cast<eng::Component*>(t);
        if (t == self || !comp || !comp->isActiveAndEnabled()) continue;
        areas.clear();
        t->touchAreas(areas);
        if (t->ownAreaHolds(p, areas)) return true;
    }
    eng::Collider2D* c = eng::ColliderPointer::pick(p);
    return c && &c->gameObject() != self && answersPointer(c->gameObject());
}

TEST_P(AtPhoneSize, EveryPressableThingHasAFingerSizedTouchArea) {
    // What a scene shows later is measured too: every popup and panel of its screen canvases, a
    // level's sticker strip, its way back and its next level.
    for (eng::Canvas* canvas : everywhere<eng::Canvas>()) showAllUnder(canvas->gameObject());
    if (eng::GameObject* levels = eng::GameObject::find("Levels"))
        for (auto& level : levels->childObjects())
            if (level->activeInHierarchy())
                if (eng::Transform* canvas = level->transform().find("Canvas")) {
                    // the food of every section, as if it had come
                    for (auto* food : level->getComponentsInChildren<eng::BoxCollider2D>(true))
                        if (answersPointer(food->gameObject()) || food->gameObject().getComponent<LunchFood>()) {
                            for (eng::Transform* t = &food->transform(); t && t != &level->transform(); t = t->parent())
                                t->gameObject().setActive(true);
                            food->setEnabled(true);
                        }
                    for (auto& part : canvas->gameObject().childObjects()) part->setActive(true);
                    if (eng::Transform* strip = canvas->find("StripPlace/Strip")) strip->gameObject().setActive(true);
                }
    frames(1);
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    const float ppu = float(cam->pixelHeight()) / (2 * cam->orthographicSize);
    std::vector<std::string> faults;
    int measured = 0, grown = 0;
    auto note = [&](const std::string& what, const std::string& why) { faults.push_back(what + ": " + why); };
    auto check = [&](const std::string& what, const eng::Bounds2D& picture, auto&& takes, const void* self) {
        if (picture.empty) return;
        ++measured;
        eng::Vec2 own = picture.size() * ppu;
        if (std::min(own.x, own.y) < kFingerPx) ++grown;
        eng::Vec2 touch = eng::TouchArea::grow(picture, cam).size() * ppu;
        if (std::min(touch.x, touch.y) < kFingerPx) {
            std::ostringstream s;
            s << "touch area " << touch.x << " x " << touch.y << " px";
            note(what, s.str());
        }
        for (eng::Vec2 p : probes(picture.center(), ppu))
            if (!takes(p) && !takenByAnother(p, self)) {
                std::ostringstream s;
                s << "a press " << (p.x - picture.center().x) * ppu << ", " << (p.y - picture.center().y) * ppu
                  << " px from its centre reaches nothing";
                {  // what is there instead
                    auto m = eng::TouchArea::marginWinner(p);
                    if (m.target) s << " winner " << dynamic_cast<const eng::Component*>(m.target)->gameObject().path();
                    if (m.collider) s << " winner collider " << m.collider->gameObject().path();
                    if (ItemMover* mv = ItemMover::instance.get())
                        if (auto* u = mv->ItemUnder({p.x, p.y, 0})) s << " under " << u->gameObject().path();
                    for (eng::Collider2D* c : eng::Physics2D::overlapPointAll(p))
                        s << " [" << c->gameObject().path() << (answersPointer(c->gameObject()) ? " answers" : "") << "]";
                    for (eng::TouchTarget* t : everywhere<eng::TouchTarget>()) {
                        std::vector<eng::Bounds2D> as;
                        t->touchAreas(as);
                        for (auto& a : as)
                            if (a.contains({p.x, p.y, 0})) s << " {" << dynamic_cast<eng::Component*>(t)->gameObject().path() << "}";
                    }
                }
                note(what, s.str());
                break;
            }
    };

    // Items, characters, clothes and the props that test the pointer themselves.
    ItemMover* mover = ItemMover::instance.get();
    for (eng::TouchTarget* t : everywhere<eng::TouchTarget>()) {
        auto* comp = dynamic_cast<eng::Component*>(t);
        if (!comp || !comp->isActiveAndEnabled()) continue;
        std::vector<eng::Bounds2D> areas;
        t->touchAreas(areas);
        auto* item = dynamic_cast<Interactable*>(t);
        for (const eng::Bounds2D& a : areas) {
            auto takes = [&](eng::Vec2 p) {
                if (item && mover) return mover->ItemUnder({p.x, p.y, 0}) == item;
                return eng::TouchArea::pressGoesTo(*t, areas, p);
            };
            check(comp->gameObject().path() + " (" + comp->typeName() + ")", a, takes, t);
        }
    }
    // What answers pointer callbacks on its collider: switches that change state, generators, the
    // crane, the lunch-box food, the tray level's tray buttons.
    for (eng::Collider2D* c : everywhere<eng::Collider2D>()) {
        if (!c->isActiveAndEnabled() || !answersPointer(c->gameObject())) continue;
        auto takes = [&](eng::Vec2 p) {
            eng::Collider2D* hit = eng::ColliderPointer::pick(p);
            return hit && &hit->gameObject() == &c->gameObject();
        };
        check(c->gameObject().path() + " (collider)", c->bounds(), takes, &c->gameObject());
    }
    // Buttons of the screen, measured in pixels.
    for (eng::Button* b : everywhere<eng::Button>()) {
        if (!b->isActiveAndEnabled()) continue;
        eng::Rect r;
        if (!eng::Ui::screenRectOf(b->gameObject(), r)) continue;
        ++measured;
        if (std::min(r.w, r.h) < kFingerPx) ++grown;
        eng::Rect touch = eng::TouchArea::growScreen(r);
        if (std::min(touch.w, touch.h) < kFingerPx) note(b->gameObject().path(), "button touch area too small");
        float d = kFingerPx / 2 - 1;
        eng::Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
        for (eng::Vec2 p : {eng::Vec2{c.x - d, c.y}, eng::Vec2{c.x + d, c.y}, eng::Vec2{c.x, c.y - d}, eng::Vec2{c.x, c.y + d}}) {
            eng::GameObject* hit = eng::Ui::raycast(p);
            if (!hit) {
                note(b->gameObject().path(), "a press at the edge of its finger-sized area reaches nothing");
                break;
            }
        }
    }
    EXPECT_GT(measured, 0) << "nothing pressable in " << GetParam();
    std::ostringstream all;
    for (auto& f : faults) all << "\n  " << f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << measured << " things (" << grown
                                << " smaller than a finger) in " << GetParam() << ":" << all.str();
}

INSTANTIATE_TEST_SUITE_P(EveryScene, AtPhoneSize,
                         ::testing::Values("Home", "Station", "Kitchen", "Garden", "Start", "MainMenu", "SelectionScene",
                                           "Level1:0", "Level1:1", "Level1:2", "Level1:3", "Level1:4", "Level1:5",
                                           "Level1:6", "Level1:7", "Level1:8", "Level1:9", "Level1:10"),
                         [](const auto& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), ':', '_');
                             return n;
                         });

}  // namespace
