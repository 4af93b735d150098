// Pictures made while a scene loads: an asynchronous load or a preload rasterises everything the
// scene will draw (shown or not yet, its templates, sprites it only refers to) at the size it will
// be drawn, and the scene's first frames rasterise nothing new. The fixture sees 20 x 10 world
// units at 10 pixels per unit.
#include <filesystem>

#include "RenderTestUtil.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ScenePreload.h"
#include "engine/render/SdlCanvas.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"

using namespace eng;
using namespace rtest;

namespace {

// Refers to a sprite it does not draw and to a template it may place later.
class PreloadProbe : public Component {
public:
    PreloadProbe() { ++made; }
    std::shared_ptr<Sprite> picture;
    std::shared_ptr<Template> spawn;
    static inline int made = 0;
};
ENG_COMPONENT(PreloadProbe, "PreloadProbe", [](auto& t) {
    t.field("picture", &PreloadProbe::picture);
    t.field("spawn", &PreloadProbe::spawn);
});

std::string square(int px, const char* fill) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(px) + "\" height=\"" + std::to_string(px) +
           "\"><rect width=\"" + std::to_string(px) + "\" height=\"" + std::to_string(px) + "\" fill=\"" + fill + "\"/></svg>";
}

// "Room": a wall in view, a toy on a shelf that is off and out of view, a probe that refers to a
// sprite and a template, and a badge on a canvas. Six pictures in all.
const char* kRoom = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"name": "Wall", "scale": [4, 4, 1], "components": [{"type": "SpriteRenderer", "sprite": "wall"}]},
  {"name": "Shelf", "active": false, "children": [
    {"name": "Toy", "position": [30, 0], "scale": [2, 2, 1], "components": [{"type": "SpriteRenderer", "sprite": "toy"}]}]},
  {"name": "Probe", "components": [{"type": "PreloadProbe", "picture": "swap", "spawn": "Sparkler"}]},
  {"name": "Hud", "components": [{"type": "Canvas", "referenceResolution": [200, 100]}], "children": [
    {"name": "Badge", "components": [
      {"type": "RectTransform", "anchorMin": [0.1, 0.8], "anchorMax": [0.1, 0.8], "sizeDelta": [30, 30]},
      {"type": "Image", "sprite": "badge"}]}]}
]})";

const char* kSparkler = R"({"name": "Sparkler",
  "components": [{"type": "ParticleSystem", "sprite": "spark", "startSize": 0.5, "playOnAwake": false, "randomSeed": 3}],
  "children": [{"name": "Star", "components": [{"type": "SpriteRenderer", "sprite": "star"}]}]})";

class PreloadTest : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        writeContent("sprites/wall.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">"
                                         "<rect width=\"100\" height=\"50\" fill=\"#ff0000\"/></svg>");
        writeContent("sprites/toy.svg", square(100, "#00ff00"));
        writeContent("sprites/swap.svg", square(100, "#0000ff"));
        writeContent("sprites/badge.svg", square(60, "#ffff00"));
        writeContent("sprites/star.svg", square(50, "#ffffff"));
        writeContent("sprites/spark.svg", square(40, "#ff00ff"));
        writeContent("templates/Sparkler.json", kSparkler);
        writeContent("scenes/Room.json", kRoom);
        writeContent("scenes/Other.json", R"({"objects": [{"name": "Nothing"}]})");
        SceneFiles::install();
        ScenePreload::useDefaultFrameBudget();
        PreloadProbe::made = 0;
    }
    void TearDown() override {
        ScenePreload::useDefaultFrameBudget();
        OffscreenTest::TearDown();
    }
    void frame() {
        engine.step(1.f / 60.f);
        camera = Camera::main();  // at() looks through the camera of the scene shown
        Graphics::renderFrame();
    }
    // Everything the room can show once it runs: its first frame, the toy in view, the sprite
    // swapped in, the template placed and its particles.
    void showEverything() {
        frame();
        EXPECT_TRUE(near(at({0, 0}), kRed)) << "the wall is drawn";
        SceneManager::activeScene()->find("Shelf")->setActive(true);
        Camera::main()->transform().setPosition({30, 0, -10});
        frame();
        EXPECT_TRUE(near(at({30, 0}), kGreen)) << "the toy is drawn";
        Camera::main()->transform().setPosition({0, 0, -10});
        auto* swapped = GameObject::create("Swapped")->addComponent<SpriteRenderer>();
        swapped->sprite = GameObject::find("Probe")->getComponent<PreloadProbe>()->picture;
        swapped->transform().setPosition({-7, -3, 0});
        auto* placed = eng::instantiate(GameObject::find("Probe")->getComponent<PreloadProbe>()->spawn->root());
        placed->transform().setPosition({7, 3, 0});
        placed->getComponent<ParticleSystem>()->emit(3);
        frame();
        EXPECT_TRUE(near(at({-7, -3}), kBlue)) << "the swapped sprite is drawn";
    }
};

TEST_F(PreloadTest, AnAsynchronousLoadMakesThePicturesBeforeTheSceneIsShown) {
    frame();
    const long before = Graphics::rasterisations();
    auto op = SceneManager::loadSceneAsync("Room");
    int frames = 0;
    while (!op->isDone && frames < 10) {
        frame();
        ++frames;
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(SceneManager::activeScene()->name(), "Room");
    EXPECT_EQ(Graphics::rasterisations() - before, 6) << "every picture of the room, once";
    const long loaded = Graphics::rasterisations();
    showEverything();
    EXPECT_EQ(Graphics::rasterisations(), loaded) << "nothing is rasterised once the room runs";
}

TEST_F(PreloadTest, InAWindowThePicturesComeOverSeveralFramesAndTheBarMoves) {
    ScenePreload::setFrameBudgetMs(0);  // one picture a frame
    frame();
    auto op = SceneManager::loadSceneAsync("Room");
    std::vector<float> progress;
    while (!op->isDone && progress.size() < 200) {
        frame();
        progress.push_back(op->progress);
        if (!op->isDone) {
            EXPECT_NE(SceneManager::activeScene()->name(), "Room") << "shown only once every picture is in";
        }
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_GE(progress.size(), 7u) << "the build, then one picture a frame";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    std::vector<float> steps = progress;
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    EXPECT_GE(steps.size(), 7u) << "the bar moves with every picture: " << ::testing::PrintToString(progress);
    const long loaded = Graphics::rasterisations();
    showEverything();
    EXPECT_EQ(Graphics::rasterisations(), loaded);
}

TEST_F(PreloadTest, APreloadedSceneIsTheOneALaterLoadShows) {
    frame();
    SceneManager::preload("Room");
    frame();  // this frame is drawn first
    EXPECT_FALSE(SceneManager::preloaded("Room"));
    frame();  // built at the end of this one
    frame();  // its pictures made (headless: all on the frame after the build)
    bool ready = false;
    EXPECT_TRUE(SceneManager::preloaded("Room", &ready));
    EXPECT_TRUE(ready);
    EXPECT_EQ(PreloadProbe::made, 1);
    EXPECT_NE(SceneManager::activeScene()->name(), "Room") << "a preload shows nothing";
    const long loaded = Graphics::rasterisations();

    SceneManager::loadScene("Room");  // a loading screen's load once its bar is full
    showEverything();
    EXPECT_EQ(SceneManager::activeScene()->name(), "Room");
    EXPECT_EQ(PreloadProbe::made, 1) << "the scene built by the preload is the one shown";
    EXPECT_EQ(Graphics::rasterisations(), loaded);
    EXPECT_FALSE(SceneManager::preloaded("Room"));

    // A preload of one scene is dropped when another is loaded.
    SceneManager::preload("Room");
    frame();
    frame();
    SceneManager::loadScene("Other");
    frame();
    EXPECT_EQ(SceneManager::activeScene()->name(), "Other");
    EXPECT_FALSE(SceneManager::preloaded("Room"));
}

TEST_F(PreloadTest, ASynchronousLoadHasItsPicturesBeforeItsFirstFrame) {
    frame();
    SceneManager::loadScene("Room");
    engine.step(1.f / 60.f);
    camera = Camera::main();
    const long loaded = Graphics::rasterisations();
    Graphics::renderFrame();
    EXPECT_EQ(Graphics::rasterisations(), loaded);
    EXPECT_TRUE(near(at({0, 0}), kRed));
    // The pictures the first frame does not show (the toy off and out of view, the template, the
    // sprite only referred to) come after it, and then the room has them all.
    frame();
    const long all = Graphics::rasterisations();
    EXPECT_GT(all, loaded);
    showEverything();
    EXPECT_EQ(Graphics::rasterisations(), all);
}

TEST_F(PreloadTest, ASpriteThatCannotBeDrawnDoesNotStopTheLoad) {
    // "toy" was loaded earlier and its file has gone since; "swap" is not a picture at all.
    ASSERT_TRUE(Assets::get<Sprite>("toy"));
    ASSERT_TRUE(Assets::get<Sprite>("swap"));
    std::filesystem::remove(contentDir / "sprites/toy.svg");
    {
        std::ofstream(contentDir / "sprites/swap.svg") << "<svg width=\"100\" height=\"100\"><not a picture";
    }
    Log::clear();
    frame();
    auto op = SceneManager::loadSceneAsync("Room");
    for (int i = 0; i < 10 && !op->isDone; ++i) frame();
    ASSERT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(SceneManager::activeScene()->name(), "Room");
    const long loaded = Graphics::rasterisations();
    frame();
    EXPECT_TRUE(near(at({0, 0}), kRed)) << "the rest of the room is drawn";
    EXPECT_EQ(Graphics::rasterisations(), loaded);
    SceneManager::activeScene()->find("Shelf")->setActive(true);
    Camera::main()->transform().setPosition({30, 0, -10});
    frame();
    frame();
    EXPECT_TRUE(Log::contains("sprite \"toy\"")) << "the missing picture is reported by name";

    // A scene that names a sprite with no file at all fails to load as before, and the next load works.
    writeContent("scenes/Bad.json", R"({"objects": [{"name": "X", "components": [{"type": "SpriteRenderer", "sprite": "nowhere"}]}]})");
    std::string failedWith;
    SceneManager::setFailureHandler([&](const std::string&, const std::string& e) { failedWith = e; });
    auto bad = SceneManager::loadSceneAsync("Bad");
    for (int i = 0; i < 5 && !bad->isDone; ++i) frame();
    EXPECT_TRUE(bad->failed);
    EXPECT_NE(failedWith.find("nowhere"), std::string::npos) << failedWith;
    auto next = SceneManager::loadSceneAsync("Other");
    for (int i = 0; i < 5 && !next->isDone; ++i) frame();
    EXPECT_EQ(SceneManager::activeScene()->name(), "Other");
    SceneManager::setFailureHandler(nullptr);
}

TEST(AssetRecording, SeesWhatACachedAssetLoadedWhenItWasMade) {
    const auto root = std::filesystem::temp_directory_path() / ("pp_record_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "sprites");
    std::filesystem::create_directories(root / "templates");
    std::ofstream(root / "sprites/pip.svg") << square(10, "#000000");
    std::ofstream(root / "templates/Inner.json")
        << R"({"name": "Inner", "components": [{"type": "SpriteRenderer", "sprite": "pip"}]})";
    std::ofstream(root / "templates/Outer.json")
        << R"({"name": "Outer", "components": [{"type": "PreloadProbe", "spawn": "Inner"}]})";
    const auto saved = Assets::contentRoot();
    Assets::setContentRoot(root);
    SceneFiles::install();
    const std::vector<AssetUse> all{{"sprite", "pip"}, {"template", "Inner"}, {"template", "Outer"}};
    for (const char* pass : {"first load", "from the cache"}) {
        SCOPED_TRACE(pass);
        Assets::Recording rec;
        ASSERT_TRUE(Assets::get<Template>("Outer"));
        for (const AssetUse& u : all)
            EXPECT_NE(std::find(rec.uses().begin(), rec.uses().end(), u), rec.uses().end()) << u.kind << " " << u.name;
        EXPECT_EQ(rec.uses().size(), all.size()) << "each once";
    }
    Assets::setContentRoot(saved);
    std::filesystem::remove_all(root);
}

}  // namespace

namespace {

// The picture of the first room's background at a size drawn directly, and rasterised in bands by
// several workers (as a room's first pictures are): the bands put together give the same picture,
// no seams, nothing missing or moved.
TEST(BandedRasterisation, GivesThePictureRasterisedWhole) {
    auto bg = Assets::get<Sprite>("home_bg");
    ASSERT_TRUE(bg);
    const int W = 1400, H = 700;  // the canvas's output; the picture is larger and cut by the view
    auto draw = [&](bool banded, std::vector<uint32_t>& out) {
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
        ASSERT_TRUE(r);
        {
            SdlCanvas canvas(r);
            // 2.3 output pixels per sprite pixel: 6900 x 1380, over a million pixels a band's worth.
            Affine xf = Affine::trs({-2000, 1200, 0}, Quat{}, {230, -230, 1});
            Vec2 size = bg->size();
            if (banded) canvas.prepare({{bg.get(), xf, size, {0, 0}, {1, 1}, 0}});
            canvas.beginFrame(W, H, {0, 0, W, H}, {0, 0, 0, 255}, true);
            long before = canvas.rasterisations();
            canvas.drawSprite(*bg, xf, {0, 0}, size, {1, 1, 1, 1}, false, false);
            canvas.endFrame();
            EXPECT_EQ(canvas.rasterisations() - before, banded ? 0 : 1);
        }
        out.assign(static_cast<const uint32_t*>(target->pixels), static_cast<const uint32_t*>(target->pixels) + W * H);
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(target);
    };
    std::vector<uint32_t> whole, banded;
    draw(false, whole);
    draw(true, banded);
    ASSERT_EQ(whole.size(), banded.size());
    int worst = 0;
    long differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        int d = 0;
        for (int sh = 0; sh < 32; sh += 8) d = std::max(d, std::abs(int((whole[i] >> sh) & 255) - int((banded[i] >> sh) & 255)));
        worst = std::max(worst, d);
        differing += d > 0;
    }
    // The bands' sample rows are the whole picture's, up to float rounding: an edge that lies on
    // a sample row may take one of the five samples of its pixel more or less (at most 255 / 5).
    EXPECT_LE(worst, 52) << differing << " pixels differ";
    EXPECT_LE(differing, long(whole.size() / 500)) << "worst " << worst;
}

}  // namespace
