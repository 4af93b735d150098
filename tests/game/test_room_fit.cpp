// Every play-world room of the build list, fitted to phones and tablets of every common shape:
// whatever rests in the room when it opens is wholly on the screen from top to bottom (the room
// pans sideways, so only the height is asked of the fit), and the view opens within the room.
#include <algorithm>
#include <sstream>
#include <string>

#include "engine/scene/SceneFiles.h"
#include "engine/services/Settings.h"
#include "game/input/CameraPropertiesCheck.h"
#include "tests/game/GameWorld.h"

namespace {

struct ScreenShape {
    int w, h;
};

struct RoomFit : ::testing::TestWithParam<ScreenShape> {
    eng::Engine engine;
    void SetUp() override {
        eng::Random::seed(1);
        eng::Settings::shared().deleteAll();
        eng::SceneFiles::install();
        std::string error;
        ASSERT_TRUE(eng::SceneFiles::loadBuildList(error)) << error;
    }
    void TearDown() override { eng::Settings::shared().deleteAll(); }
};

// The union of the bounds of what draws the item (its active renderers).
eng::Bounds2D drawnBounds(eng::GameObject& g) {
    eng::Bounds2D b;
    for (auto* sr : g.getComponentsInChildren<eng::SpriteRenderer>(false)) {
        if (sr->enabled() && sr->color.a > 0) b.encapsulate(sr->bounds());
    }
    return b;
}

TEST_P(RoomFit, EveryRestingItemOfEveryRoomIsOnScreenTopToBottom) {
    const ScreenShape shape = GetParam();
    int rooms = 0;
    for (const std::string& name : eng::SceneManager::buildList()) {
        SCOPED_TRACE(name + " at " + std::to_string(shape.w) + "x" + std::to_string(shape.h));
        eng::Screen::setSize(shape.w, shape.h);
        eng::Settings::shared().deleteAll();  // each room fitted as on a fresh install
        std::string error;
        ASSERT_TRUE(eng::SceneManager::loadNow(name, &error)) << error;
        engine.run(1.f, gw::kDt);  // the fit, the first layout and any opening moves are done
        if (!ItemMover::instance) continue;  // not a play-world room
        ++rooms;
        eng::Camera* cam = eng::Camera::main();
        ASSERT_NE(cam, nullptr);
        eng::Rect view = cam->visibleRect();
        std::ostringstream off;
        for (auto& root : eng::SceneManager::activeScene()->roots())
            for (Interactable* it : root->getComponentsInChildren<Interactable>(false)) {
                eng::GameObject& g = it->gameObject();
                if (auto* role = g.getComponent<CharacterRole>(); role && role->isInCharacterBar()) continue;
                eng::Bounds2D b = drawnBounds(g);
                if (b.empty) continue;
                const float slack = 0.02f;  // outlines drawn to the sprite's edge
                if (b.min.y < view.y - slack || b.max.y > view.y + view.h + slack)
                    off << "  " << g.name << " spans y " << b.min.y << " .. " << b.max.y << "\n";
            }
        // And the room opens within its background: no sky beyond its edge on a wide screen.
        if (eng::Transform* bg = MainScript::instance ? MainScript::instance->bgTransform.get() : nullptr)
            if (auto* sr = bg->gameObject().getComponent<eng::SpriteRenderer>()) {
                eng::Bounds2D room = sr->bounds();
                EXPECT_GE(view.x, room.min.x - 0.02f) << "the view opens past the room's left edge";
                EXPECT_LE(view.x + view.w, room.max.x + 0.02f) << "the view opens past the room's right edge";
            }
        EXPECT_TRUE(off.str().empty()) << "the view spans y " << view.y << " .. " << view.y + view.h
                                       << " (size " << cam->orthographicSize << "); cut at its edge:\n"
                                       << off.str();
    }
    EXPECT_GE(rooms, 2) << "the build list's rooms were found";
}

INSTANTIATE_TEST_SUITE_P(Phones, RoomFit,
                         ::testing::Values(ScreenShape{2400, 1080}, ScreenShape{1280, 720}, ScreenShape{2048, 1536},
                                           ScreenShape{720, 1280}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace
