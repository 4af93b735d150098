#pragma once
// Off-screen rendering fixtures shared by the render and UI tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/services/Screen.h"

namespace rtest {

inline ::testing::AssertionResult near(eng::Rgba8 got, eng::Rgba8 want, int tol = 1) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                         << ") expected (" << int(want.r) << "," << int(want.g) << "," << int(want.b)
                                         << ")";
}

constexpr eng::Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255},
    kWhite{255, 255, 255, 255}, kGrey{128, 128, 128, 255};

// A 200 x 100 off-screen picture; the camera sees 20 x 10 world units (10 pixels per unit),
// centred on the origin, over a grey background.
class OffscreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(eng::Graphics::openOffscreen(200, 100, err)) << err;
        auto* cam = eng::GameObject::create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().setPosition({0, 0, -10});
        camera = cam->addComponent<eng::Camera>();
        camera->orthographicSize = 5;
        camera->backgroundColor = {128 / 255.f, 128 / 255.f, 128 / 255.f, 1};
    }
    void TearDown() override {
        eng::Graphics::close();
        eng::Screen::reset();
        eng::Screen::clearSafeArea();
        if (!contentDir.empty()) {
            eng::Assets::setContentRoot(std::filesystem::path(PP_SOURCE_DIR) / "content");
            std::filesystem::remove_all(contentDir);
        }
    }

    eng::SpriteRenderer* box(const std::string& name, eng::Vec3 pos, eng::Vec2 units, eng::Color c,
                             const std::string& layer = "Default", int order = 0) {
        auto* g = eng::GameObject::create(name);
        g->transform().setPosition(pos);
        auto* r = g->addComponent<eng::SpriteRenderer>();
        r->sprite = eng::Sprite::makeSolid(name, int(units.x * 100), int(units.y * 100));
        r->color = c;
        r->sortingLayerName = layer;
        r->sortingOrder = order;
        return r;
    }

    // The pixel drawn at a world point.
    eng::Rgba8 at(eng::Vec2 world) {
        eng::Vec3 s = camera->worldToScreenPoint({world.x, world.y, 0});
        eng::Rect v = eng::Graphics::gameView();
        return eng::Graphics::readPixel(int(v.x + s.x), int(v.y + v.h - s.y));
    }
    // The pixel at screen pixel (x, y) from the lower-left corner of the game view.
    eng::Rgba8 atScreen(float x, float y) {
        eng::Rect v = eng::Graphics::gameView();
        return eng::Graphics::readPixel(int(v.x + x), int(v.y + v.h - y));
    }

    // A content folder of the test's own with files written into it.
    void writeContent(const std::string& rel, const std::string& text) {
        if (contentDir.empty()) {
            contentDir = std::filesystem::temp_directory_path() /
                         ("pp_render_" + std::to_string(::getpid()) + "_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::filesystem::create_directories(contentDir);
            eng::Assets::setContentRoot(contentDir);
        }
        std::filesystem::path p = contentDir / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
        eng::Assets::clearCache();
    }

    eng::Engine engine;
    eng::Camera* camera = nullptr;
    std::filesystem::path contentDir;
};

// A 10 x 10 pixel SVG: left half red, right half blue (or top red, bottom blue when `vertical`).
inline std::string halvesSvg(bool vertical = false) {
    if (vertical)
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
               "<rect x=\"0\" y=\"0\" width=\"10\" height=\"5\" fill=\"#ff0000\"/>"
               "<rect x=\"0\" y=\"5\" width=\"10\" height=\"5\" fill=\"#0000ff\"/></svg>";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
           "<rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"#ff0000\"/>"
           "<rect x=\"5\" y=\"0\" width=\"5\" height=\"10\" fill=\"#0000ff\"/></svg>";
}

}  // namespace rtest
