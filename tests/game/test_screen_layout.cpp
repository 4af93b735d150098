// Every scene of the build list at the screen sizes the game is made for (a 20:9 phone, a 16:9
// phone, a 4:3 tablet and an upright phone): every control is wholly on the screen, none rests
// over a thing of the play area (an item, a prop, a character, a piece of food, a plate, a
// compartment: whatever draws under something the child can touch), at any pan position of a
// room, with the character bar put away and opened; and the scene's backdrop fills the whole
// screen (no bare camera colour above a ceiling or below a floor).
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "engine/physics/Physics2D.h"
#include "engine/scene/SceneFiles.h"
#include "engine/services/OfflineAds.h"
#include "engine/services/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/CharacterBarController.h"
#include "game/input/CameraController.h"
#include "game/lunchbox/LevelHandler.h"
#include "tests/game/GameWorld.h"

namespace {

struct ScreenSize {
    int w, h;
};

struct ScreenLayout : ::testing::TestWithParam<ScreenSize> {
    eng::Engine engine;
    void SetUp() override {
        eng::Random::seed(1);
        eng::Settings::shared().deleteAll();
        eng::SceneFiles::install();
        std::string error;
        ASSERT_TRUE(eng::SceneFiles::loadBuildList(error)) << error;
        eng::Screen::setSize(GetParam().w, GetParam().h);
    }
    void TearDown() override {
        eng::Settings::shared().deleteAll();
        eng::Screen::reset();
    }
    bool load(const std::string& name) {
        eng::Settings::shared().deleteAll();   // each scene as on a fresh install...
        eng::Settings::shared().setInt("Privacy", 1);  // ...whose grown-up has read the privacy notice
        std::string error;
        bool ok = eng::SceneManager::loadNow(name, &error);
        EXPECT_TRUE(ok) << error;
        engine.run(1.5f, gw::kDt);  // the fit, the first layout and the opening moves are done
        return ok;
    }
};

// Drawn under something with a collider (switched on or not yet: a lid that takes its tap only
// at the end of the level is a thing of the play area all along).
bool touchable(const eng::GameObject& g) {
    for (const eng::Transform* t = &g.transform(); t; t = t->parent())
        if (t->gameObject().getComponent<eng::Collider2D>()) return true;
    return false;
}

// Where a standard banner (320 x 50 on a default canvas) stands at the bottom of the screen.
eng::Rect bannerRect() {
    const float W = float(eng::Screen::width()), H = float(eng::Screen::height());
    const float scale = std::sqrt(W / 1280.f * H / 720.f);
    return {W * 0.5f - 160.f * scale, 0, 320.f * scale, 50.f * scale};
}

bool onCanvas(const eng::GameObject& g) {
    for (const eng::Transform* t = &g.transform(); t; t = t->parent())
        if (t->gameObject().getComponent<eng::Canvas>()) return true;
    return false;
}

eng::Rect screenBox(const eng::Camera& cam, const eng::Bounds2D& b) {
    eng::Vec3 lo = cam.worldToScreenPoint({b.min.x, b.min.y, 0});
    eng::Vec3 hi = cam.worldToScreenPoint({b.max.x, b.max.y, 0});
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool overlap(const eng::Rect& a, const eng::Rect& b, float inset) {
    return a.x + inset < b.x + b.w && b.x + inset < a.x + a.w && a.y + inset < b.y + b.h && b.y + inset < a.y + a.h;
}

// What the scene shows now, checked: the controls against the things, and the backdrop.
std::string check(const std::string& where) {
    std::ostringstream out;
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return where + ": no camera\n";
    std::vector<std::pair<std::string, eng::Rect>> controls;
    std::vector<std::pair<std::string, eng::Rect>> things;
    std::vector<eng::Bounds2D> backdrops;
    const eng::Rect view = cam->visibleRect();
    eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& root) {
        if (!root.activeInHierarchy()) return;
        for (auto* b : root.getComponentsInChildren<eng::Button>(false)) {
            auto* rt = b->gameObject().getComponent<eng::RectTransform>();
            eng::Rect r;
            if (b->enabled() && rt && rt->screenRect(r)) controls.emplace_back(b->gameObject().path(), r);
        }
        for (auto* sr : root.getComponentsInChildren<eng::SpriteRenderer>(false)) {
            if (!sr->enabled() || sr->color.a < 0.05f || onCanvas(sr->gameObject())) continue;
            eng::Bounds2D b = sr->bounds();
            if (b.empty) continue;
            if (touchable(sr->gameObject()))
                things.emplace_back(sr->gameObject().path(), screenBox(*cam, b));
            else if ((b.max.x - b.min.x) * (b.max.y - b.min.y) >= 0.1f * view.w * view.h)
                backdrops.push_back(b);
        }
    });
    // Every control is wholly on the screen (a row of level buttons is not cut at an upright
    // phone's sides).
    const float W = float(eng::Screen::width()), H = float(eng::Screen::height());
    for (auto& [cn, cr] : controls)
        if (cr.x < -1 || cr.y < -1 || cr.x + cr.w > W + 1 || cr.y + cr.h > H + 1)
            out << where << ": the control " << cn << " is cut at the screen's edge\n";
    // Outside the rooms a banner may stand at the bottom edge: it is a control like the others
    // here, and no button may lie under it either.
    if (!ItemMover::instance) {
        const eng::Rect banner = bannerRect();
        for (auto& [cn, cr] : controls)
            if (overlap(cr, banner, 0)) out << where << ": the banner stands over " << cn << "\n";
        controls.emplace_back("the banner", banner);
    }
    // A control may touch a thing's outline, not rest on it.
    const float inset = 0.01f * float(std::min(eng::Screen::width(), eng::Screen::height()));
    for (auto& [cn, cr] : controls)
        for (auto& [tn, tr] : things)
            if (overlap(cr, tr, inset)) out << where << ": the control " << cn << " rests over " << tn << "\n";
    // The backdrop: every point of a fine grid over the view lies on some large picture.
    int bare = 0;
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j) {
            float x = view.x + view.w * (0.002f + 0.996f * float(i) / 16.f);
            float y = view.y + view.h * (0.002f + 0.996f * float(j) / 16.f);
            bool covered = std::any_of(backdrops.begin(), backdrops.end(), [&](const eng::Bounds2D& b) {
                return x >= b.min.x && x <= b.max.x && y >= b.min.y && y <= b.max.y;
            });
            if (!covered && bare++ == 0) out << where << ": no backdrop at (" << x << ", " << y << ")\n";
        }
    return out.str();
}

// A room looked at from one end to the other.
std::string sweep(const std::string& where) {
    CameraController* cc = CameraController::instance.get();
    eng::Camera* cam = eng::Camera::main();
    if (!cc || !cam) return check(where);
    std::string out;
    const float lo = cc->minimum_CameraX, hi = std::max(cc->minimum_CameraX, cc->maximum_CameraX);
    const eng::Vec3 home = cam->transform().position();
    const int steps = std::max(1, int((hi - lo) / 0.25f));
    for (int i = 0; i <= steps; ++i) {
        float x = lo + (hi - lo) * float(i) / float(steps);
        cam->transform().setPosition({x, home.y, home.z});
        out += check(where + " at x " + std::to_string(x));
        if (out.size() > 400000) break;
    }
    cam->transform().setPosition(home);
    return out;
}

TEST_P(ScreenLayout, NoControlRestsOverAThingOfThePlayAreaAndTheBackdropFillsTheScreen) {
    const std::string size = std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h);
    for (const std::string& name : eng::SceneManager::buildList()) {
        SCOPED_TRACE(name + " at " + size);
        if (name == "Level1") {
            // The level scene holds every lunch-box level; each one is looked at as it opens.
            for (int level = 0;; ++level) {
                GameManager::Instance().selectedlevelNo = level;
                if (!load(name)) break;
                LevelHandler* lh = LevelHandler::instance.get();
                ASSERT_NE(lh, nullptr);
                EXPECT_EQ(check(name + " level " + std::to_string(level)), "");
                if (level + 1 >= int(lh->levels.size())) break;
            }
            GameManager::Instance().selectedlevelNo = 0;
            continue;
        }
        if (!load(name)) continue;
        EXPECT_EQ(sweep(name), "");
        if (CharacterBarController* bar = CharacterBarController::instance.get()) {
            bar->PanelButtonFunction();
            engine.run(1.f, gw::kDt);
            ASSERT_TRUE(bar->isCharacterPanelOpen);
            EXPECT_EQ(sweep(name + " with the bar open"), "");
        }
    }
}

// The dimming of every popup of every scene (a see-through picture stretched over the whole
// screen) is drawn in front of the banner, so the banner goes dim with the rest of the screen.
TEST(BannerOrder, EveryPopupsDimmingOfEverySceneIsDrawnInFrontOfTheBanner) {
    eng::Engine engine;
    eng::SceneFiles::install();
    std::string error;
    ASSERT_TRUE(eng::SceneFiles::loadBuildList(error)) << error;
    int shades = 0;
    for (const std::string& name : eng::SceneManager::buildList()) {
        ASSERT_TRUE(eng::SceneManager::loadNow(name, &error)) << error;
        engine.step(gw::kDt);
        eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& root) {
            for (auto* canvas : root.getComponentsInChildren<eng::Canvas>(true))
                for (auto* img : canvas->gameObject().getComponentsInChildren<eng::Image>(true)) {
                    auto* rt = img->gameObject().getComponent<eng::RectTransform>();
                    bool stretched = rt && rt->anchorMin.x == 0 && rt->anchorMin.y == 0 && rt->anchorMax.x == 1 &&
                                     rt->anchorMax.y == 1;
                    if (!stretched || img->color.a <= 0.05f || img->color.a >= 0.95f) continue;
                    ++shades;
                    EXPECT_GT(canvas->sortingOrder, eng::kBannerCanvasOrder)
                        << name << ": " << img->gameObject().path() << " dims the screen behind the banner";
                }
        });
    }
    eng::Settings::shared().deleteAll();
    EXPECT_GE(shades, 3) << "the popups' dimming was found";
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayout,
                         ::testing::Values(ScreenSize{2400, 1080}, ScreenSize{1280, 720}, ScreenSize{2048, 1536},
                                           ScreenSize{720, 1280}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace
