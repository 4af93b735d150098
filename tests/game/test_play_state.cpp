// The play state's own joints: claims that release themselves on every end path, values made
// fresh with each engine, and capability lookups on an item's object.
#include "engine/scene/StateDump.h"
#include "engine/tween/Tween.h"
#include "game/core/Claims.h"
#include "tests/game/GameWorld.h"

namespace {

struct Claims : ::testing::Test {
    gw::World w;
    eng::GameObject* holder = nullptr;
    void SetUp() override {
        holder = eng::GameObject::create("Holder");
        w.begin();
    }
    // A tween on the holder whose completion keeps a drag claim.
    eng::Tween& tweenHolding(std::shared_ptr<Claim> c, float seconds = 0.5f) {
        return eng::Tweens::move(holder->transform(), {1, 0, 0}, seconds).onComplete([c] { c->release(); });
    }
};

// A component that keeps a claim as a member, as lockers and popups do.
class Keeper : public eng::Component {
public:
    Claim claim = Claim::take(ClaimKind::UI);
};

TEST_F(Claims, TokensCountPerKindAndReadThroughTheOldNames) {
    EXPECT_FALSE(ItemMover::stop);
    Claim a = Claim::take(ClaimKind::Drag);
    Claim b = Claim::take(ClaimKind::Drag);
    EXPECT_TRUE(ItemMover::stop);
    EXPECT_FALSE(CameraController::stop);
    EXPECT_FALSE(GameManager::Instance().ForUI);
    a.release();
    EXPECT_TRUE(ItemMover::stop);  // b still holds it
    a.release();                   // twice is harmless
    b = Claim();                   // dropping a token by assignment releases it
    EXPECT_FALSE(ItemMover::stop);
    Claim c;
    c.hold(ClaimKind::Pan);
    c.hold(ClaimKind::Pan);  // a token holds at most one
    Claim moved = std::move(c);
    EXPECT_FALSE(c.held());
    moved.release();
    EXPECT_FALSE(CameraController::stop);
}

TEST_F(Claims, HeldByATweenReleasedWhenItCompletesOrIsKilled) {
    tweenHolding(std::make_shared<Claim>(Claim::take(ClaimKind::Drag)));
    w.seconds(0.3f);
    EXPECT_TRUE(ItemMover::stop);
    w.seconds(0.3f);
    EXPECT_FALSE(ItemMover::stop);  // completed

    tweenHolding(std::make_shared<Claim>(Claim::take(ClaimKind::Drag)));
    w.seconds(0.1f);
    eng::Tweens::killAll(&holder->transform());
    EXPECT_FALSE(ItemMover::stop);  // killed without its completion
}

TEST_F(Claims, ReleasedWithTheirOwnerObjectAndWithTheScene) {
    tweenHolding(std::make_shared<Claim>(Claim::take(ClaimKind::Drag)), 5.f);
    holder->addComponent<Keeper>();
    EXPECT_TRUE(ItemMover::stop);
    EXPECT_TRUE(GameManager::Instance().ForUI);
    eng::GameObject::destroy(holder);
    w.frames(1);
    EXPECT_FALSE(ItemMover::stop);  // its tweens died with it
    EXPECT_FALSE(GameManager::Instance().ForUI);

    // Whatever the old scene held is let go when the next one replaces it.
    Interactable* cup = w.item("Cup", {0, 0, 0});
    w.frames(1);
    w.down({0, 0, 0});
    ASSERT_EQ(ItemMover::selectedItem.get(), &cup->gameObject());
    eng::GameObject::create("Popup")->addComponent<Keeper>();
    ASSERT_TRUE(ItemMover::stop);
    ASSERT_TRUE(CameraController::stop);
    eng::SceneManager::setLoader([](const std::string&, eng::Scene&, std::string&) { return true; });
    ASSERT_TRUE(eng::SceneManager::loadNow("Empty"));
    w.frames(1);
    EXPECT_FALSE(ItemMover::stop);
    EXPECT_FALSE(CameraController::stop);
    EXPECT_FALSE(GameManager::Instance().ForUI);
}

TEST(PlayStateEngines, EachEngineStartsFromTheDeclaredValues) {
    Claim outlived;
    {
        eng::Engine first;
        GameManager::Instance().counter = 3;
        GameManager::showAds = true;
        MainScript::maxHeightFromCenter = 2.5f;
        outlived = Claim::take(ClaimKind::Drag);
        auto statics = eng::StateDump::build()["statics"];
        EXPECT_EQ(statics["GameManager.counter"], 3);
        EXPECT_EQ(statics["ItemMover.stop"], true);
    }
    eng::Engine second;
    EXPECT_EQ(GameManager::Instance().counter, 0);
    EXPECT_FALSE(GameManager::showAds);
    EXPECT_FLOAT_EQ(MainScript::maxHeightFromCenter, 0.f);
    EXPECT_FALSE(ItemMover::stop);
    outlived.release();  // a token from the engine before touches nothing here
    Claim mine = Claim::take(ClaimKind::Drag);
    Claim().release();
    EXPECT_TRUE(ItemMover::stop);
}

// Capabilities are found on the item's object, however many components offer them.
struct Unfolds : eng::Component, PickUpListener {
    int told = 0;
    void OnItemPickedUp() override { ++told; }
};
struct Refills : eng::Component, ItemResetListener {
    int told = 0;
    void OnItemReset() override { ++told; }
};

TEST(Capabilities, NoneOneOrTwoListenersAreEachTold) {
    gw::World w;
    w.ground("Floor", {0, -2, 0}, 20, 0.4f);
    Interactable* plain = w.item("Plain", {-3, 0, 0});
    Interactable* one = w.item("One", {0, 0, 0});
    Interactable* two = w.item("Two", {3, 0, 0});
    auto* u1 = one->gameObject().addComponent<Unfolds>();
    auto* r1 = one->gameObject().addComponent<Refills>();
    auto* u2a = two->gameObject().addComponent<Unfolds>();
    auto* u2b = two->gameObject().addComponent<Unfolds>();
    w.begin();
    EXPECT_EQ(plain->gameObject().getComponent<PickUpListener>(), nullptr);
    EXPECT_EQ(plain->gameObject().getComponent<CharacterRole>(), nullptr);
    for (eng::Vec3 at : {eng::Vec3{-3, 0, 0}, eng::Vec3{0, 0, 0}, eng::Vec3{3, 0, 0}}) {
        w.down(at);
        w.up();
        w.seconds(1.f);
    }
    EXPECT_EQ(u1->told, 1);
    EXPECT_EQ(u2a->told, 1);
    EXPECT_EQ(u2b->told, 1);
    one->ResetMe();
    EXPECT_EQ(r1->told, 1);
    EXPECT_FALSE(ItemMover::stop);
}

}  // namespace
