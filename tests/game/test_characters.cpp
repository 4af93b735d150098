// The characters of "Home": the character bar, taking characters out and putting them back,
// seating them, giving them things to hold, dressing them, and the balloon on its string. Played
// with injected touches on the loaded room; a few tests change one setting of the room to show a
// case the room does not have.
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/scene/Assets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/SceneFiles.h"
#include "engine/services/Settings.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/CharacterBarController.h"
#include "game/core/Claims.h"
#include "game/input/CameraPropertiesCheck.h"
#include "game/characters/CharacterLife.h"
#include "game/characters/CharacterManager.h"
#include "game/props/AttacherObjects.h"
#include "game/props/ClothAttacherObjects.h"
#include "game/props/ThreadRenderer.h"
#include "tests/game/RoomTest.h"

namespace {

struct Characters : room::RoomTest {
    CharacterBarController* bar = nullptr;
    eng::AudioSystem* audio = nullptr;

    Characters() : RoomTest("Home", 2) {}
    void SetUp() override {
        RoomTest::SetUp();
        if (HasFatalFailure()) return;
        bar = CharacterBarController::instance.get();
        ASSERT_NE(bar, nullptr);
        audio = eng::AudioSystem::current();
        ASSERT_NE(audio, nullptr);
    }

    // Where the child touches: always somewhere on the screen.
    eng::Vec2 screenOf(eng::Vec3 world) const {
        eng::Vec3 s = cam()->worldToScreenPoint(world);
        EXPECT_TRUE(s.x >= 0 && s.x <= 1280 && s.y >= 0 && s.y <= 720)
            << "off the screen: (" << world.x << ", " << world.y << ")";
        return {s.x, s.y};
    }
    // By name, inactive objects included (the closed bar and its characters are inactive).
    static CharacterManager* character(const std::string& name) {
        CharacterManager* found = nullptr;
        eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& root) {
            root.visit([&](eng::GameObject& g) {
                if (!found && g.name == name) found = g.getComponent<CharacterManager>();
            });
        });
        return found;
    }
    eng::Transform* barPoint(int i) const { return bar->arrayOfStandingPoints[size_t(i)].get(); }

    // Taps the bar's button where the child sees it.
    void tapButton() {
        auto* rt = obj("CharacterBarCanvas/SafeArea/CharacterButton")->getComponent<eng::RectTransform>();
        eng::Rect r;
        ASSERT_TRUE(rt->screenRect(r));
        eng::Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
        eng::Input::touchDown(0, c);
        frames(1);
        eng::Input::touchUp(0);
        frames(1);
    }
    void openBar() {
        tapButton();
        seconds(0.9f);
        ASSERT_TRUE(bar->isCharacterPanelOpen);
    }
    // Presses at `grab`, carries the finger to `to` in a few steps, and lets go.
    void carryFrom(eng::Vec3 grab, eng::Vec3 to, float settle = 0.7f, int steps = 5) {
        eng::Input::touchDown(0, screenOf(grab));
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            eng::Input::touchMove(0, screenOf(grab + (to - grab) * (float(i) / float(steps))));
            frames(1);
        }
        eng::Input::touchUp(0);
        frames(1);
        seconds(settle);
    }
    // A character's body: between its legs, clear of what its hands hold.
    static eng::Vec3 body(CharacterManager* c) {
        float s = c->transform().lossyScale().y;
        return c->transform().position() + eng::Vec3{0, 0.15f * s, 0};
    }
    static std::string hitsAt(eng::Vec3 p) {
        std::string out = " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + "):";
        for (auto* c : eng::Physics2D::overlapCircleAll(p.xy(), 0.1f)) out += " " + c->gameObject().path();
        if (eng::GameObject* g = ItemMover::selectedItem.get()) out += "; took " + g->path();
        return out;
    }
    // Carries a character so that its feet end at `feet`.
    void carryCharacter(CharacterManager* c, eng::Vec3 feet, float settle = 0.7f, float grabHeight = 0.15f,
                        float grabX = 0) {
        ASSERT_NE(c, nullptr);
        float s = c->transform().lossyScale().y;
        eng::Vec3 grab = c->transform().position() + eng::Vec3{grabX * s, grabHeight * s, 0};
        eng::Vec3 offset = grab - c->transform().position();
        eng::Input::touchDown(0, screenOf(grab));
        frames(1);
        ASSERT_EQ(ItemMover::selectedItem.get(), &c->gameObject()) << c->gameObject().name << " was not picked up" << hitsAt(grab);
        // The finger keeps its offset to the feet while it carries.
        eng::Vec3 to = feet + offset;
        for (int i = 1; i <= 5; ++i) {
            eng::Input::touchMove(0, screenOf(grab + (to - grab) * (float(i) / 5.f)));
            frames(1);
        }
        eng::Input::touchUp(0);
        frames(1);
        seconds(settle);
    }
    // Carries an item by its position to a point (its position ends there).
    void carryItem(Interactable* it, eng::Vec3 to, float settle = 0.7f) {
        ASSERT_NE(it, nullptr);
        carryFrom(it->transform().position() + eng::Vec3{0, 0.05f, 0}, to + eng::Vec3{0, 0.05f, 0}, settle);
    }
    // Out of the bar, over to the mat in front of the sofa, and on along the wall to the clothes shelf.
    CharacterManager* walkToTheShelf() {
        pan(1100, 100);
        CharacterManager* mia = takeOut("Mia", 2.9f);
        pan(1100, 300);
        return mia;
    }
    // Out of the bar onto the floor, at x.
    CharacterManager* takeOut(const std::string& name, float x) {
        CharacterManager* c = character(name);
        carryCharacter(c, {x, -2.4f, 0});
        return c;
    }
    static eng::Vec3 handPos(CharacterManager* c, int hand) { return c->handPoint(hand)->position(); }
    static std::string armState(CharacterManager* c, int hand) {
        auto* a = c->arrayOfHands[size_t(hand)]->parent()->gameObject().getComponent<eng::Animator>();
        return a ? a->currentState() : "";
    }
    static bool handsOn(CharacterManager* c) {
        for (auto& h : c->arrayOfHands)
            if (!h->gameObject().getComponent<eng::BoxCollider2D>()->enabled()) return false;
        return true;
    }
    static bool handsOff(CharacterManager* c) {
        for (auto& h : c->arrayOfHands)
            if (h->gameObject().getComponent<eng::BoxCollider2D>()->enabled()) return false;
        return true;
    }
    static std::vector<std::string> layers(const eng::GameObject& g) {
        std::vector<std::string> out;
        for (auto* sr : g.getComponentsInChildren<eng::SpriteRenderer>(false)) out.push_back(sr->sortingLayerName);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (auto& p : audio->played())
            if (p.source == "SoundManager/effectSource") out.push_back(p.clip);
        return out;
    }
    // The bar's in and out sounds played so far.
    int whooshes() const {
        auto e = effects();
        return int(std::count(e.begin(), e.end(), std::string("whoosh")));
    }
    std::string occupantName(int point) const {
        eng::GameObject* g = bar->occupant(point);
        return g ? g->name : "-";
    }
    // Pans by dragging across an empty stretch of wall near the top of the screen (pixels).
    void pan(float fromX, float toX) { RoomTest::pan(fromX, toX, 690); }
    bool noClaimLeft() const { return !ItemMover::stop && !CameraController::stop && !ItemMover::selectedItem; }
};

// ---------------- the bar ----------------

TEST_F(Characters, BarStartsClosedSilentlyOpensWithTheCameraAndClosesAgain) {
    // At the start: closed at once, without a sound, the camera free.
    EXPECT_FALSE(bar->gameObject().activeSelf());
    EXPECT_FALSE(bar->isCharacterPanelOpen);
    EXPECT_TRUE(bar->ignoresTouches());
    EXPECT_FALSE(CameraController::stop);
    EXPECT_EQ(whooshes(), 0);
    CharacterManager* mia = character("Mia");
    EXPECT_NEAR(mia->transform().localScale().x, 0.1f, 1e-4);
    EXPECT_FALSE(mia->isAllowToDrag);
    float h = bar->height();
    EXPECT_NEAR(h, 1.7f, 1e-3);
    // The closed view stands above the room's middle by half the ceiling strip of the screen's
    // top controls.
    const float up = CameraPropertiesCheck::raisedBy;
    EXPECT_GT(up, 0.5f);
    EXPECT_NEAR(bar->cameraClosedY(), up, 1e-4);

    const float closedSize = cam()->orthographicSize;
    tapButton();
    seconds(0.4f);  // halfway: the camera is on its way down, the pan held, touches ignored
    float midY = cam()->transform().position().y;
    EXPECT_LT(midY, up - 0.1f);
    EXPECT_GT(midY, up - h / 2 + 0.1f);
    EXPECT_TRUE(CameraController::stop);
    EXPECT_TRUE(bar->ignoresTouches());
    EXPECT_FALSE(obj("CharacterBarCanvas/SafeArea/CharacterButton")->getComponent<eng::Button>()->interactable);
    seconds(0.5f);
    EXPECT_TRUE(bar->isCharacterPanelOpen);
    EXPECT_FALSE(bar->ignoresTouches());
    // The view has grown by the bar's height below the room: the camera lowered by half of it and
    // widened by the other half, so the room's top edge is where it was; the bar, riding with the
    // camera, stands where it stood in the world, now in view under the floor.
    EXPECT_NEAR(cam()->transform().position().y, up - h / 2, 1e-3);
    EXPECT_NEAR(cam()->orthographicSize, closedSize + h / 2, 1e-3);
    EXPECT_NEAR(bar->transform().localPosition().y, bar->closedY() + h / 2, 1e-3);
    EXPECT_NEAR(mia->transform().localScale().x, 0.8f, 1e-4);
    EXPECT_TRUE(mia->isAllowToDrag);
    EXPECT_TRUE(mia->getComponent<eng::BoxCollider2D>()->enabled());
    EXPECT_FALSE(CameraController::stop);
    EXPECT_EQ(layers(mia->gameObject()), std::vector<std::string>{"Character_Layer"});
    // The button keeps its corner at the top, clear of the room, with the bar open as closed.
    EXPECT_NEAR(obj("CharacterBarCanvas/SafeArea/CharacterButton")->getComponent<eng::RectTransform>()->anchoredPosition().y,
                -24.f, 1e-2);

    tapButton();
    seconds(0.9f);
    EXPECT_FALSE(bar->isCharacterPanelOpen);
    EXPECT_FALSE(bar->gameObject().activeSelf());
    EXPECT_NEAR(cam()->transform().position().y, up, 1e-3);
    EXPECT_NEAR(cam()->orthographicSize, closedSize, 1e-3);
    EXPECT_NEAR(mia->transform().localScale().x, 0.1f, 1e-4);
    EXPECT_FALSE(mia->isAllowToDrag);
    EXPECT_FALSE(CameraController::stop);
    // In on opening, out on this (second) close.
    EXPECT_EQ(whooshes(), 2);
}

TEST_F(Characters, BarScrollsWithTheFingerWithinItsLimitsAndLeavesTheCameraAlone) {
    openBar();
    EXPECT_NEAR(bar->scrollMin(), -bar->scrollMax(), 1e-3);
    EXPECT_GT(bar->scrollMax(), 1.f);
    float camX = cam()->transform().position().x;
    // Dragged on an empty standing point: a little, then far to the right, then far to the left.
    auto empty = [&] { return barPoint(5)->position() + eng::Vec3{0, 0.3f, 0}; };
    ASSERT_EQ(occupantName(5), "-");
    carryFrom(empty(), empty() + eng::Vec3{0.5f, 0, 0}, 0.1f, 3);
    EXPECT_NEAR(bar->transform().localPosition().x, 0.5f, 0.02f);
    carryFrom(empty(), empty() + eng::Vec3{3.5f, 0, 0}, 0.1f, 4);
    EXPECT_NEAR(bar->transform().localPosition().x, bar->scrollMax(), 1e-3);
    carryFrom(empty(), empty() + eng::Vec3{-7.5f, 0, 0}, 0.1f, 6);
    EXPECT_NEAR(bar->transform().localPosition().x, bar->scrollMin(), 1e-3);
    EXPECT_FLOAT_EQ(cam()->transform().position().x, camX);
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, AScrollCutShortByAPopupLeavesTheCameraFree) {
    openBar();
    eng::Vec3 empty = barPoint(5)->position() + eng::Vec3{0, 0.3f, 0};
    ASSERT_EQ(occupantName(5), "-");
    eng::Input::touchDown(0, screenOf(empty));
    frames(1);
    eng::Input::touchMove(0, screenOf(empty + eng::Vec3{0.3f, 0, 0}));
    frames(1);
    EXPECT_TRUE(CameraController::stop);
    {
        // A popup comes up while the finger is still on the bar, and goes once it is lifted.
        Claim popup = Claim::take(ClaimKind::UI);
        eng::Input::touchUp(0);
        frames(1);
        seconds(0.1f);
    }
    EXPECT_FALSE(GameManager::Instance().ForUI);
    EXPECT_TRUE(noClaimLeft());
}

// ---------------- out of the bar and back ----------------

TEST_F(Characters, PickedOutOfTheBarItSpeaksGrowsAndIsDrawnOnTheDragLayer) {
    openBar();
    audio->clearPlayed();
    CharacterManager* mia = character("Mia");
    eng::Input::touchDown(0, screenOf(body(mia)));
    frames(1);
    ASSERT_EQ(ItemMover::selectedItem.get(), &mia->gameObject());
    ASSERT_EQ(effects().size(), 1u);
    EXPECT_EQ(effects()[0].rfind("voice_mia_", 0), 0u) << effects()[0];
    // Its own size, no longer the bar's 0.8, lifted a little while it is carried.
    EXPECT_NEAR(mia->transform().localScale().x, ItemMover::instance->liftScale, 1e-4);
    EXPECT_EQ(layers(mia->gameObject()), std::vector<std::string>{"Drag_Layer"});
    EXPECT_TRUE(mia->pickedFromBar());
    frames(1);
    EXPECT_TRUE(mia->getComponent<CharacterLife>()->looksPleased());  // glad to come out
    eng::Input::touchMove(0, screenOf({-12.2f, -1.9f, 0}));
    frames(1);
    eng::Input::touchUp(0);
    frames(1);
    seconds(0.7f);
    EXPECT_EQ(mia->transform().parent(), &obj("Room")->transform());
    EXPECT_FALSE(mia->isInCharacterBar);
    EXPECT_EQ(layers(mia->gameObject()), std::vector<std::string>{"Default"});
    EXPECT_TRUE(handsOn(mia));
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, CarriedOverTheBarTheOthersShuffleToOpenAGapAtTheNearestPoint) {
    openBar();
    // Lay the bar out as [Pip, Leo, Nana, free, Mia, free, free, free]. The point in view at the
    // room's left end is point 1 (the carried character stops at the room's edge).
    CharacterManager* mia = character("Mia");
    character("Pip")->transform().setParent(barPoint(0), false);
    character("Leo")->transform().setParent(barPoint(1), false);
    character("Nana")->transform().setParent(barPoint(2), false);
    mia->transform().setParent(barPoint(4), false);
    ASSERT_EQ(occupantName(3), "-");

    eng::Vec3 grab = body(mia);
    eng::Input::touchDown(0, screenOf(grab));
    frames(1);
    ASSERT_EQ(ItemMover::selectedItem.get(), &mia->gameObject());
    // Taken out of the bar and carried over it, nearest to point 1: Leo and Nana each move one
    // point on, towards the first free point; Pip stays.
    eng::Vec3 over = barPoint(1)->position() + (grab - mia->transform().position());
    eng::Input::touchMove(0, screenOf(over));
    frames(1);
    EXPECT_EQ(occupantName(0), "Pip");
    EXPECT_EQ(occupantName(1), "-");
    EXPECT_EQ(occupantName(2), "Leo");
    EXPECT_EQ(occupantName(3), "Nana");
    seconds(0.3f);  // they slide onto their new points in 0.25 s
    EXPECT_NEAR(character("Leo")->transform().localPosition().x, 0.f, 1e-3);
    EXPECT_NEAR(character("Nana")->transform().localPosition().x, 0.f, 1e-3);

    eng::Input::touchUp(0);
    frames(1);
    seconds(0.3f);
    EXPECT_EQ(occupantName(1), "Mia");
    EXPECT_TRUE(mia->isInCharacterBar);
    EXPECT_NEAR(mia->transform().localScale().x, 0.8f, 1e-4);
    EXPECT_NEAR(mia->transform().localPosition().x, 0.f, 1e-4);
    EXPECT_EQ(layers(mia->gameObject()), std::vector<std::string>{"Character_Layer"});
    EXPECT_TRUE(handsOff(mia));
    EXPECT_TRUE(noClaimLeft());

    // A character carried from the room (not a carry that began on the bar) shuffles nobody, but
    // is still taken in when let go over the bar.
    CharacterManager* leo = takeOut("Leo", -7.6f);
    std::vector<std::string> before;
    for (int i = 0; i < 8; ++i) before.push_back(occupantName(i));
    carryCharacter(leo, barPoint(6)->position());
    for (int i = 0; i < 8; ++i)
        if (i != 6) {
            EXPECT_EQ(occupantName(i), before[size_t(i)]) << i;
        }
    EXPECT_EQ(occupantName(6), "Leo");
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, AShuffleMovesEachCharacterOnePointAtMost) {
    // [free, Pip, free, Leo, Mia, Nana, free, free]: Mia is taken out and carried over point 3.
    // Leo and Pip each move one point towards the first free point (0), passing over the free
    // point 2; Leo must not be carried on past it. The gap opens where Mia is.
    openBar();
    CharacterManager* mia = character("Mia");
    character("Pip")->transform().setParent(barPoint(1), false);
    character("Leo")->transform().setParent(barPoint(3), false);
    mia->transform().setParent(barPoint(4), false);
    character("Nana")->transform().setParent(barPoint(5), false);
    for (int i : {0, 2, 6, 7}) ASSERT_EQ(occupantName(i), "-") << i;

    eng::Vec3 grab = body(mia);
    eng::Vec3 hold = grab - mia->transform().position();  // the finger above the feet
    eng::Input::touchDown(0, screenOf(grab));
    frames(1);
    ASSERT_EQ(ItemMover::selectedItem.get(), &mia->gameObject());
    eng::Input::touchMove(0, screenOf(barPoint(3)->position() + hold));
    frames(1);
    std::vector<std::string> after;
    for (int i = 0; i < 8; ++i) after.push_back(occupantName(i));
    EXPECT_EQ(after, (std::vector<std::string>{"Pip", "-", "Leo", "-", "-", "Nana", "-", "-"}));
    // Carried on over the same point: the gap is already there, nobody moves again.
    eng::Input::touchMove(0, screenOf(barPoint(3)->position() + hold + eng::Vec3{0.05f, 0, 0}));
    frames(1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(occupantName(i), after[size_t(i)]) << i;
    eng::Input::touchUp(0);
    frames(1);
    seconds(0.3f);
    EXPECT_EQ(occupantName(3), "Mia");
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, ADropOnAFullBarSendsItBackAndAnItemOverTheBarIsDroppedAsUsual) {
    openBar();
    CharacterManager* mia = takeOut("Mia", -7.6f);
    eng::Vec3 floorSpot = mia->transform().position();
    // Only the occupied points count: the bar is full.
    std::vector<eng::Ref<eng::Transform>> full;
    for (auto& p : bar->arrayOfStandingPoints)
        if (p->childCount() > 0) full.push_back(p);
    ASSERT_EQ(full.size(), 3u);
    bar->arrayOfStandingPoints = full;
    std::vector<std::string> before{occupantName(0), occupantName(1), occupantName(2)};
    // Over the full point nearest the middle of the view.
    eng::Transform* nearest = nullptr;
    for (auto& p : bar->arrayOfStandingPoints)
        if (!nearest || std::abs(p->position().x - cam()->transform().position().x) <
                            std::abs(nearest->position().x - cam()->transform().position().x))
            nearest = p.get();
    eng::Vec3 over = nearest->position() + eng::Vec3{0.3f, 0, 0};
    carryCharacter(mia, over);
    // Nothing shuffled; it went back to where it was picked up and stands on the floor there.
    EXPECT_EQ((std::vector<std::string>{occupantName(0), occupantName(1), occupantName(2)}), before);
    EXPECT_FALSE(mia->isInCharacterBar);
    EXPECT_EQ(mia->transform().parent(), &obj("Room")->transform());
    EXPECT_NEAR(mia->transform().position().x, floorSpot.x, 1e-3);
    EXPECT_NEAR(mia->transform().position().y, floorSpot.y, 1e-3);
    EXPECT_TRUE(noClaimLeft());

    // The mug carried over the bar is no character: the bar takes only characters, and the mug
    // comes down on the room's floor within the view with the bar put away: at least at its
    // bottom edge, and stepped up so that three quarters of the mug show there.
    Interactable* mug = item("Mug");
    carryItem(mug, over + eng::Vec3{0, 0.4f, 0});
    EXPECT_EQ(mug->transform().parent(), &obj("Room")->transform());
    EXPECT_GE(mug->transform().position().y, CharacterBarController::LowestRestingY() - 1e-3);
    eng::Bounds2D drawn = mug->getComponent<eng::SpriteRenderer>()->bounds();
    float viewBottom = CharacterBarController::LowestRestingY();
    EXPECT_GE((drawn.max.y - std::max(drawn.min.y, viewBottom)) / (drawn.max.y - drawn.min.y), 0.75f - 1e-3f);
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, DroppedOnNothingItGoesBackToTheBarOrToWhereItWasPickedUp) {
    openBar();
    // No floor anywhere, only a small rug: taken from the bar and let go over nothing, Mia goes
    // back to the nearest free standing point at the bar's scale.
    obj("Room/Floor")->getComponent<eng::BoxCollider2D>()->setEnabled(false);
    CharacterManager* mia = character("Mia");
    carryCharacter(mia, {-10.5f, -2.4f, 0});
    EXPECT_TRUE(mia->isInCharacterBar);
    EXPECT_EQ(mia->transform().parent()->parent(), &bar->transform());
    EXPECT_NEAR(mia->transform().localScale().x, 0.8f, 1e-4);
    EXPECT_EQ(layers(mia->gameObject()), std::vector<std::string>{"Character_Layer"});
    EXPECT_TRUE(noClaimLeft());

    // From a rug, let go over nothing: put back where it was picked up, dropped again there, it
    // lands on the rug, at its own size (not the bar's: it is not in the bar).
    auto* rug = eng::GameObject::create("Rug", &obj("Room")->transform());
    rug->tag = "Ground";
    rug->transform().setPosition({-7.6f, -2.4f, 0});
    rug->addComponent<eng::BoxCollider2D>()->setSize({1.2f, 0.4f});
    frames(1);
    mia->transform().setParent(&obj("Room")->transform(), true);
    mia->transform().setPosition({-7.6f, -2.4f, 0});
    mia->transform().setLocalScale({1, 1, 1});
    mia->isInCharacterBar = false;
    carryCharacter(mia, {-11.0f, 0.5f, 0});
    EXPECT_FALSE(mia->isInCharacterBar);
    EXPECT_EQ(mia->transform().parent(), &obj("Room")->transform());
    EXPECT_NEAR(mia->transform().position().x, -7.6f, 1e-3);
    EXPECT_NEAR(mia->transform().localScale().x, 1.f, 1e-4);
    EXPECT_TRUE(noClaimLeft());

    // Without the rug the second drop at the pick-up spot finds nothing either: rather than being
    // left in the air there, it goes home to the bar (and there is no third drop).
    eng::GameObject::destroy(rug);
    frames(1);
    mia->transform().setLocalScale({1, 1, 1});
    carryCharacter(mia, {-11.0f, 0.5f, 0});
    EXPECT_TRUE(mia->isInCharacterBar);
    EXPECT_EQ(mia->transform().parent()->parent(), &bar->transform());
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, OnAFloorACharacterIsItsOwnSizeHoweverHighItWasCarried) {
    // The mover shows what is carried high smaller; let go, a character stands at its own size,
    // whether the floor is under its feet or it falls onto the floor from high above it.
    openBar();
    CharacterManager* mia = takeOut("Mia", -7.6f);
    ASSERT_NEAR(mia->transform().localScale().x, 1.f, 1e-4);
    struct Case {
        const char* what;
        eng::Vec3 feet;
        float restY;
    };
    for (const Case& c : {Case{"high above the floor", {-9.6f, 0.5f, 0}, -2.1f},
                          Case{"on the floor's back edge", {-9.5f, -1.8f, 0}, -1.8f}}) {
        SCOPED_TRACE(c.what);
        carryCharacter(mia, c.feet, 0.8f);
        EXPECT_TRUE(mia->transform().isChildOf(&obj("Room")->transform()));
        EXPECT_FALSE(mia->ChildOfPAO);
        EXPECT_NEAR(mia->transform().position().y, c.restY, 1e-3);
        EXPECT_NEAR(mia->transform().localScale().x, 1.f, 1e-4);
        EXPECT_EQ(layers(mia->gameObject()), std::vector<std::string>{"Default"});
        EXPECT_TRUE(noClaimLeft());
    }
}

TEST_F(Characters, WhatIsLetGoWhileTheBarIsOutStillShowsOnceItIsPutAway) {
    // The lowered camera shows a sliver of floor (and the bar) below the room's usual bottom edge.
    // A character let go on that sliver and a mug let go at the bar's top edge come down where the
    // child still sees them once the bar has gone again.
    openBar();
    CharacterManager* mia = takeOut("Mia", -7.6f);
    float bottomWithBarAway = bar->cameraClosedY() - CharacterBarController::RestingCameraSize();
    carryCharacter(mia, {-9.0f, bottomWithBarAway - 0.06f, 0});
    Interactable* mug = item("Mug");
    carryItem(mug, {-11.0f, bottomWithBarAway - 0.16f, 0});
    tapButton();
    seconds(0.9f);
    ASSERT_FALSE(bar->isCharacterPanelOpen);
    float bottom = cam()->transform().position().y - cam()->orthographicSize;
    for (Interactable* it : {static_cast<Interactable*>(mia), mug}) {
        SCOPED_TRACE(it->gameObject().name);
        EXPECT_EQ(it->transform().parent(), &obj("Room")->transform());
        EXPECT_GE(it->transform().position().y, bottom - 1e-4);
    }
    EXPECT_FALSE(mia->isInCharacterBar);
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, ASecondPressRightAfterALetGoDoesNotCarryTheLetGoThingOn) {
    // The mug is let go at the bar's top edge and comes up into the room; a second finger lands
    // on the wall within the 50 ms before the mug's drop and slides down over the bar. The mug
    // stays where it was let go and does not follow that finger below the room's edge.
    openBar();
    Interactable* mug = item("Mug");
    eng::Vec3 from = mug->transform().position() + eng::Vec3{0, 0.05f, 0};
    float bottomWithBarAway = bar->cameraClosedY() - CharacterBarController::RestingCameraSize();
    eng::Vec3 to{-11.0f, bottomWithBarAway - 0.1f, 0};
    eng::Input::touchDown(0, screenOf(from));
    frames(1);
    ASSERT_EQ(ItemMover::selectedItem.get(), &mug->gameObject());
    for (int i = 1; i <= 4; ++i) {
        eng::Input::touchMove(0, screenOf(from + (to - from) * (float(i) / 4.f)));
        frames(1);
    }
    eng::Input::touchUp(0);
    frames(1);
    eng::Vec3 wall{-9.0f, 0.8f, 0};
    eng::Input::touchDown(0, screenOf(wall));
    frames(1);
    for (float y : {0.f, -1.5f, -3.5f}) {
        eng::Input::touchMove(0, screenOf({-9.0f, y, 0}));
        frames(1);
    }
    eng::Input::touchUp(0);
    frames(1);
    seconds(0.8f);
    EXPECT_EQ(mug->transform().parent(), &obj("Room")->transform());
    EXPECT_NEAR(mug->transform().position().x, -11.0f, 0.05f);
    EXPECT_GE(mug->transform().position().y, CharacterBarController::LowestRestingY() - 1e-4);
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, FeetGrazingTheBarWhileTheFingerIsOnTheFloorDoNotPutItAway) {
    // Carried by the body along the front of the floor, the feet dip a little over the bar's top
    // edge: the character stays in the room, with the guitar it holds.
    openBar();
    CharacterManager* mia = takeOut("Mia", -7.6f);
    Interactable* guitar = item("Guitar");
    carryItem(guitar, handPos(mia, 1));
    ASSERT_EQ(mia->heldItem(1), guitar);
    float barTop = bar->myBarRenderer->bounds().max.y;
    carryCharacter(mia, {-9.6f, barTop - 0.02f, 0}, 0.8f, 0.6f, -0.35f);
    EXPECT_FALSE(mia->isInCharacterBar);
    EXPECT_EQ(mia->transform().parent(), &obj("Room")->transform());
    EXPECT_EQ(mia->heldItem(1), guitar);
    EXPECT_GE(mia->transform().position().y, CharacterBarController::LowestRestingY() - 1e-4);
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, FromTheBarOntoAFullBarWithNoFloorItStandsOnTheFloorInView) {
    // The bar's own points all taken and nothing below the drop: the character must not be left
    // in the air or lost. It stands on the nearest floor, in the middle of the view.
    openBar();
    CharacterManager* mia = character("Mia");
    eng::Transform* miaPoint = mia->transform().parent();
    std::vector<eng::Ref<eng::Transform>> others;
    for (auto& p : bar->arrayOfStandingPoints)
        if (p->childCount() > 0 && p.get() != miaPoint) others.push_back(p);
    bar->arrayOfStandingPoints = others;
    eng::Input::touchDown(0, screenOf(body(mia)));
    frames(1);
    ASSERT_EQ(ItemMover::selectedItem.get(), &mia->gameObject());
    eng::Input::touchMove(0, screenOf({-10, 1.0f, 0}));
    frames(1);
    // The floor goes while it is carried, so nothing below takes it.
    obj("Room/Floor")->getComponent<eng::BoxCollider2D>()->setEnabled(false);
    eng::Input::touchUp(0);
    frames(1);
    seconds(0.7f);
    EXPECT_NE(mia->transform().parent(), miaPoint);
    EXPECT_FALSE(mia->isInCharacterBar);
    EXPECT_NEAR(mia->transform().position().y, obj("Room/Floor")->transform().position().y, 1e-3);
    EXPECT_NEAR(mia->transform().position().x, cam()->transform().position().x, 1e-3);
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, PuttingBackACharacterThatHoldsSomethingSendsTheThingHome) {
    openBar();
    CharacterManager* mia = takeOut("Mia", -7.6f);
    Interactable* guitar = item("Guitar");
    eng::Vec3 guitarHome = guitar->transform().position();
    carryItem(guitar, handPos(mia, 1));
    ASSERT_EQ(mia->heldItem(1), guitar);
    carryCharacter(mia, barPoint(1)->position());
    EXPECT_TRUE(mia->isInCharacterBar);
    EXPECT_EQ(mia->heldItem(1), nullptr);
    EXPECT_EQ(guitar->transform().parent(), &obj("CharacterProps")->transform());
    EXPECT_NEAR(guitar->transform().position().x, guitarHome.x, 1e-3);
    EXPECT_TRUE(handsOff(mia));
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, TheButtonPressedWhileCarryingOverTheBarPutsTheCharacterInAndCloses) {
    openBar();
    CharacterManager* mia = takeOut("Mia", -7.6f);
    eng::Vec3 grab = body(mia);
    eng::Input::touchDown(0, screenOf(grab));
    frames(1);
    eng::Vec3 over = barPoint(5)->position() + (grab - mia->transform().position());
    eng::Input::touchMove(0, screenOf(over));
    frames(1);
    ASSERT_EQ(ItemMover::selectedItem.get(), &mia->gameObject());
    bar->PanelButtonFunction();  // a second finger on the button
    EXPECT_TRUE(mia->isInCharacterBar);
    EXPECT_EQ(mia->transform().parent(), barPoint(5));
    eng::Input::touchUp(0);
    frames(1);
    seconds(0.9f);
    EXPECT_FALSE(bar->isCharacterPanelOpen);
    EXPECT_NEAR(mia->transform().localScale().x, 0.1f, 1e-4);
    EXPECT_TRUE(noClaimLeft());
}

// ---------------- seats and hands ----------------

TEST_F(Characters, SeatedOnTheBedItSitsAndItsHandsTakeNothingUntilItStandsAgain) {
    openBar();
    CharacterManager* mia = takeOut("Mia", -7.6f);
    eng::Transform* seat = &obj("CharacterSeats/BedSpot/Point0")->transform();
    carryCharacter(mia, seat->position(), 0.1f);
    EXPECT_EQ(mia->transform().parent(), seat);
    EXPECT_TRUE(mia->ChildOfPAO);
    EXPECT_TRUE(ItemMover::stop);  // until it has slid onto the point
    seconds(0.3f);
    EXPECT_NEAR(eng::Vec3::distance(mia->transform().position(), seat->position()), 0.f, 1e-3);
    EXPECT_FALSE(ItemMover::stop);
    // On the bed it lies down, pleased.
    EXPECT_EQ(mia->getComponent<eng::Animator>()->currentState(), "Lie");
    EXPECT_TRUE(mia->getComponent<CharacterLife>()->looksPleased());
    EXPECT_EQ(mia->animationNameOnEnable(), "Lie");
    EXPECT_TRUE(handsOff(mia));
    EXPECT_EQ(gw::World::orders(mia->gameObject())[0], 7);  // the bed spot's drawing order

    // The mug offered to a seated hand is not taken.
    Interactable* mug = item("Mug");
    carryItem(mug, handPos(mia, 0));
    EXPECT_EQ(mia->heldItem(0), nullptr);
    EXPECT_NE(mug->transform().parent(), mia->handPoint(0));

    // Down on the floor its hands take things again, and it stands.
    carryCharacter(mia, {-11.5f, -2.4f, 0});
    EXPECT_TRUE(handsOn(mia));
    EXPECT_EQ(mia->getComponent<eng::Animator>()->currentState(), "Idle");
    carryItem(mug, handPos(mia, 0));
    EXPECT_EQ(mia->heldItem(0), mug);
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, OutOfTheBarItBlinksNowAndThen) {
    openBar();
    CharacterManager* leo = takeOut("Leo", -7.6f);
    eng::GameObject* shut = leo->getComponent<CharacterLife>()->blinkFace.get();
    ASSERT_NE(shut, nullptr);
    int blinks = 0;
    bool was = false;
    for (int i = 0; i < 60 * 12; ++i) {
        frames(1);
        if (shut->activeSelf() && !was) ++blinks;
        was = shut->activeSelf();
    }
    EXPECT_GE(blinks, 2);
    EXPECT_LE(blinks, 8);
    EXPECT_FALSE(leo->getComponent<CharacterLife>()->looksPleased());
}

// Food in a hand is eaten: a few bites, and then the apple is back where it started, whole, and
// can be taken again; an instrument is played and stays in the hand.
TEST_F(Characters, AnAppleInAHandIsEatenAndIsBackWhereItStartedNothingLost) {
    openBar();
    CharacterManager* mia = takeOut("Mia", -7.4f);
    lookAt(-6.f);  // Mia, the apple and the guitar on the screen
    frames(1);
    auto* life = mia->getComponent<CharacterLife>();
    ASSERT_NE(life, nullptr);
    Interactable* apple = item("Room/Apple");
    ASSERT_NE(apple, nullptr);
    eng::Transform* home = apple->transform().parent();
    const eng::Vec3 start = apple->transform().localPosition();
    carryItem(apple, handPos(mia, 0), 0.4f);
    ASSERT_EQ(mia->heldItem(0), apple);
    seconds(0.9f);  // the arm is up and the first bites are taken
    EXPECT_LT(apple->transform().localScale().x, apple->originalScale.x * 0.95f) << "no bite";
    EXPECT_TRUE(life->looksPleased());
    seconds(1.5f);
    EXPECT_EQ(life->used(), 1);
    EXPECT_EQ(mia->heldItem(0), nullptr);
    EXPECT_EQ(apple->transform().parent(), home);
    EXPECT_NEAR(eng::Vec3::distance(apple->transform().localPosition(), start), 0.f, 1e-3);
    EXPECT_NEAR(apple->transform().localScale().x, apple->originalScale.x, 1e-3);
    EXPECT_TRUE(apple->gameObject().activeInHierarchy());
    EXPECT_TRUE(apple->isAllowToDrag);
    EXPECT_EQ(armState(mia, 0), "ArmLRest");
    EXPECT_TRUE(noClaimLeft());

    Interactable* guitar = item("Guitar");
    carryItem(guitar, handPos(mia, 1), 0.4f);
    ASSERT_EQ(mia->heldItem(1), guitar);
    const float upright = guitar->transform().localEulerAngles().z;
    seconds(2.5f);
    EXPECT_EQ(life->used(), 2);
    EXPECT_EQ(mia->heldItem(1), guitar);  // played, and still held
    EXPECT_NEAR(guitar->transform().localEulerAngles().z, upright, 1e-2);
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, EachHandHoldsAThingAndItsArmComesUp) {
    openBar();
    CharacterManager* mia = takeOut("Mia", -7.6f);
    EXPECT_EQ(armState(mia, 0), "ArmLRest");
    carryItem(item("Mug"), handPos(mia, 0));
    carryItem(item("Guitar"), handPos(mia, 1));
    EXPECT_EQ(mia->heldItem(0), item("Mug"));
    EXPECT_EQ(mia->heldItem(1), item("Guitar"));
    EXPECT_EQ(armState(mia, 0), "ArmLHold");
    EXPECT_EQ(armState(mia, 1), "ArmRHold");
    // Held things are drawn in front of the arm that holds them.
    int arm = mia->arrayOfHands[1]->parent()->gameObject().getComponent<eng::SpriteRenderer>()->sortingOrder;
    EXPECT_GT(item("Guitar")->getComponent<eng::SpriteRenderer>()->sortingOrder, arm);
    // Taken out of the hand, the arm rests again.
    carryItem(item("Mug"), {-13.5f, -2.4f, 0});
    frames(2);
    EXPECT_EQ(armState(mia, 0), "ArmLRest");
    EXPECT_EQ(armState(mia, 1), "ArmRHold");
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, ASeatThatAsksForTheHandsThingsBackDropsThemAndSeatsTheCharacter) {
    openBar();
    obj("CharacterSeats/BedSpot")->getComponent<PlacingObjectData>()->ResetHandItemsOnPlace = true;
    CharacterManager* mia = takeOut("Mia", -7.6f);
    Interactable* mug = item("Mug");
    carryItem(mug, handPos(mia, 0));
    ASSERT_EQ(mia->heldItem(0), mug);
    eng::Transform* seat = &obj("CharacterSeats/BedSpot/Point0")->transform();
    carryCharacter(mia, seat->position());
    EXPECT_EQ(mia->transform().parent(), seat);
    EXPECT_EQ(mia->heldItem(0), nullptr);
    // The mug fell by its own drop: onto the floor below the bed, never back into the hand.
    EXPECT_FALSE(mug->transform().isChildOf(&mia->transform()));
    EXPECT_NEAR(mug->transform().position().y, obj("Room/Floor")->transform().position().y, 1e-3);
    EXPECT_FALSE(mug->ChildOfPAO);
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, AHoldingAnimationOfTheWholeCharacterKeepsItOffSeats) {
    // A hand that plays its holding clip on the character's own animator: while it holds, the
    // character is only stood on the ground where it is let go.
    openBar();
    CharacterManager* mia = takeOut("Mia", -10.0f);
    auto* hand = mia->arrayOfHands[0]->gameObject().getComponent<PlacingObjectData>();
    hand->MyParent = mia->getComponent<eng::Animator>();
    hand->clipToPlay = mia->getComponent<eng::Animator>()->runtimeAnimatorController->find("Sit");
    carryItem(item("Guitar"), handPos(mia, 0));
    ASSERT_EQ(mia->heldItem(0), item("Guitar"));
    ASSERT_FALSE(mia->isAllowToChangeAnimation);
    eng::Vec3 seat = obj("CharacterSeats/BedSpot/Point0")->transform().position();
    carryCharacter(mia, seat, 0.8f, 0.6f, 0.35f);  // by the right side, clear of the guitar
    EXPECT_FALSE(mia->ChildOfPAO);
    EXPECT_EQ(mia->transform().parent(), &obj("Room/Floor")->transform());  // stood where let go
    EXPECT_NEAR(mia->transform().position().y, seat.y, 1e-3);
    EXPECT_EQ(mia->heldItem(0), item("Guitar"));
    EXPECT_TRUE(noClaimLeft());
}

TEST_F(Characters, ReEnabledOutsideTheBarItShowsItsAnimationAgain) {
    openBar();
    CharacterManager* mia = takeOut("Mia", -7.6f);
    carryCharacter(mia, obj("CharacterSeats/BedSpot/Point0")->transform().position());
    ASSERT_EQ(mia->getComponent<eng::Animator>()->currentState(), "Lie");
    mia->gameObject().setActive(false);
    frames(1);
    mia->gameObject().setActive(true);
    frames(1);
    EXPECT_EQ(mia->getComponent<eng::Animator>()->currentState(), "Lie");
}

// ---------------- clothes ----------------

TEST_F(Characters, ADressSwapsOutfitsAndTheOldOneFallsFolded) {
    openBar();
    CharacterManager* mia = walkToTheShelf();
    auto* dress = item("YellowDress")->gameObject().getComponent<ClothAttacherObjects>();
    ASSERT_EQ(mia->currentDressNumber, 0);
    ASSERT_EQ(dress->currentIndexHolding, 1);
    ASSERT_TRUE(dress->isFolded());

    // Carried, it is unfolded, its collider fitted to the bigger picture.
    eng::Input::touchDown(0, screenOf(dress->transform().position()));
    frames(1);
    ASSERT_EQ(ItemMover::selectedItem.get(), &dress->gameObject());
    EXPECT_FALSE(dress->isFolded());
    EXPECT_EQ(dress->getComponent<eng::SpriteRenderer>()->sprite->name(), "characters/dress1_unfolded");
    EXPECT_NEAR(dress->getComponent<eng::BoxCollider2D>()->size().y, 1.24f, 1e-3);
    eng::Input::touchUp(0);
    frames(1);
    seconds(0.5f);

    carryItem(dress, body(mia), 0.8f);
    EXPECT_EQ(mia->currentDressNumber, 1);
    EXPECT_TRUE(mia->arrayOfDress[1]->activeSelf());
    EXPECT_FALSE(mia->arrayOfDress[0]->activeSelf());
    EXPECT_EQ(dress->currentIndexHolding, 0);
    EXPECT_TRUE(dress->isFolded());
    EXPECT_EQ(dress->getComponent<eng::SpriteRenderer>()->sprite->name(), "characters/dress0_folded");
    EXPECT_NEAR(dress->transform().position().y, obj("Room/Floor")->transform().position().y, 1e-3);
    // It lies beside her, not hidden behind her legs.
    eng::Bounds2D her = mia->getComponent<eng::BoxCollider2D>()->bounds();
    eng::Bounds2D it = dress->getComponent<eng::SpriteRenderer>()->bounds();
    EXPECT_TRUE(it.min.x >= her.max.x || it.max.x <= her.min.x)
        << "dress " << it.min.x << ".." << it.max.x << ", Mia " << her.min.x << ".." << her.max.x;
    EXPECT_EQ(dress->transform().parent(), &obj("Room")->transform());
    EXPECT_TRUE(noClaimLeft());

    // Shoes work the same way on the shoes.
    auto* shoes = item("BrownBoots")->gameObject().getComponent<ClothAttacherObjects>();
    carryItem(shoes, body(mia), 0.8f);
    EXPECT_EQ(mia->currentShoesNumber, 2);
    EXPECT_EQ(shoes->currentIndexHolding, 0);
    EXPECT_TRUE(mia->arrayOfShoes[2]->activeSelf());
    EXPECT_FALSE(mia->arrayOfShoes[0]->activeSelf());
}

TEST_F(Characters, ClothesIgnoreACharacterThatMayNotChangeOrStandsInTheBar) {
    openBar();
    CharacterManager* mia = walkToTheShelf();
    mia->willChangeDress = false;
    auto* dress = item("YellowDress")->gameObject().getComponent<ClothAttacherObjects>();
    carryItem(dress, body(mia), 0.8f);
    EXPECT_EQ(mia->currentDressNumber, 0);
    EXPECT_TRUE(mia->arrayOfDress[0]->activeSelf());
    EXPECT_EQ(dress->currentIndexHolding, 1);
    EXPECT_TRUE(dress->isFolded());  // it lies on the floor she stands on
    EXPECT_FALSE(dress->ChildOfPAO);

    // A character that stands in the bar is passed over too (here one that says so while it
    // stands in the room, so that nothing but its place decides).
    mia->willChangeDress = true;
    mia->isInCharacterBar = true;
    auto* blue = item("BlueDress")->gameObject().getComponent<ClothAttacherObjects>();
    carryItem(blue, body(mia), 0.8f);
    EXPECT_EQ(mia->currentDressNumber, 0);
    EXPECT_EQ(blue->currentIndexHolding, 2);
    EXPECT_TRUE(blue->isFolded());
    EXPECT_EQ(blue->transform().parent(), &obj("Room")->transform());
    mia->isInCharacterBar = false;

    // Over Nana in the bar itself: the bar takes no clothes; the dress comes down on the floor
    // at the room's bottom edge, Nana unchanged.
    CharacterManager* nana = character("Nana");
    int nanaDress = nana->currentDressNumber;
    carryItem(blue, body(nana), 0.8f);
    EXPECT_EQ(nana->currentDressNumber, nanaDress);
    EXPECT_EQ(blue->currentIndexHolding, 2);
    EXPECT_EQ(blue->transform().parent(), &obj("Room")->transform());
    EXPECT_GE(blue->transform().position().y, CharacterBarController::LowestRestingY() - 1e-3);
    EXPECT_TRUE(blue->isFolded());
    EXPECT_TRUE(noClaimLeft());
}

// Let go on the sliver of floor that only the open bar uncovers, a dress (which hangs from its
// origin at the top) and a character (which stands on its feet) come down with their whole
// picture in the view the child has once the bar is put away, as items do.
TEST_F(Characters, ClothesAndCharactersLetGoLowKeepTheirWholePictureInViewOnceTheBarCloses) {
    struct Case {
        const char* name;
        bool character;
    };
    for (Case c : {Case{"YellowDress", false}, Case{"Mia", true}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (HasFatalFailure()) return;
        pan(1100, 100);
        pan(1100, 300);  // the clothes shelf in view
        openBar();
        float barTop = bar->myBarRenderer->bounds().max.y;
        float lowY = CharacterBarController::LowestRestingY();
        ASSERT_LT(barTop + 0.1f, lowY) << "the open bar uncovers a strip of floor";
        eng::GameObject* thing = nullptr;
        if (c.character) {
            CharacterManager* who = character(c.name);
            carryCharacter(who, {cam()->transform().position().x, -2.4f, 0});
            thing = &who->gameObject();
            carryCharacter(who, {cam()->transform().position().x + 0.5f, barTop + 0.08f, 0});
        } else {
            Interactable* dress = item(c.name);
            thing = &dress->gameObject();
            carryItem(dress, {cam()->transform().position().x + 0.5f, barTop + 0.08f, 0});
        }
        ASSERT_EQ(thing->transform().parent(), &obj("Room")->transform());
        tapButton();
        seconds(0.9f);
        ASSERT_FALSE(bar->isCharacterPanelOpen);
        eng::Rect view = cam()->visibleRect();
        eng::Bounds2D drawn = ItemMover::ownPictureBounds(*thing);
        EXPECT_GE(drawn.min.y, view.y - 1e-3f) << "its picture reaches " << drawn.min.y << ", the view " << view.y;
        EXPECT_TRUE(noClaimLeft());
        TearDown();
    }
}

TEST_F(Characters, ClothesLieFoldedOnTheirFoldingAreasAndUnfoldedOnOthers) {
    pan(1100, 100);
    pan(1100, 300);  // the clothes shelf and the mat in view
    auto* dress = item("BlueDress")->gameObject().getComponent<ClothAttacherObjects>();
    auto* other = item("YellowDress")->gameObject().getComponent<ClothAttacherObjects>();
    // Off the shelf to the floor, and back onto the shelf's free point: folded both times.
    carryItem(dress, {4.0f, -2.45f, 0});
    EXPECT_EQ(dress->transform().parent(), &obj("Room")->transform());  // beside the floor, as every item
    EXPECT_TRUE(dress->isFolded());
    eng::Transform* lower = &obj("ClothesShelf/Lower")->transform();
    carryItem(dress, lower->position() + eng::Vec3{-0.2f, 0.2f, 0});
    ASSERT_NE(dress->transform().parent(), nullptr);
    EXPECT_EQ(dress->transform().parent()->parent(), lower);
    EXPECT_TRUE(dress->isFolded());
    EXPECT_TRUE(dress->ChildOfPAO);

    // An area that is not one of its folding areas (shelf B, for this test): it stays unfolded.
    auto* shelfB = obj("Room/ShelfB")->getComponent<eng::Collider2D>();
    other->arrayOfAreasToCollideWith.emplace_back(shelfB);
    carryItem(other, obj("Room/ShelfB/P0")->transform().position());
    ASSERT_NE(other->transform().parent(), nullptr);
    EXPECT_EQ(other->transform().parent(), &obj("Room/ShelfB/P0")->transform());
    EXPECT_FALSE(other->isFolded());
    EXPECT_TRUE(noClaimLeft());
}

// ---------------- the character on its own ----------------

TEST_F(Characters, DressesAndShoesShowOneAtATime) {
    CharacterManager* nana = character("Nana");
    struct Case {
        std::vector<bool> active;
        int expected;
    };
    // The last shown one counts; none shown leaves the number as it was.
    for (const Case& c : {Case{{true, false, false, true}, 3}, Case{{false, true, false, false}, 1},
                          Case{{false, false, false, false}, 1}}) {
        for (size_t i = 0; i < c.active.size(); ++i) nana->arrayOfDress[i]->setActive(c.active[i]);
        nana->GetActiveDressNumber();
        EXPECT_EQ(nana->currentDressNumber, c.expected);
    }
    nana->ChangeMyDressTo(2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(nana->arrayOfDress[size_t(i)]->activeSelf(), i == 2) << i;
    nana->ChangeMyShoesTo(9);  // out of range: nothing changes
    EXPECT_TRUE(nana->arrayOfShoes[2]->activeSelf());
}

TEST_F(Characters, HandSortingHooksActOnceUntilTheClipClearsTheLatch) {
    openBar();
    CharacterManager* mia = takeOut("Mia", -7.6f);
    Interactable* mug = item("Mug");
    carryItem(mug, handPos(mia, 0));
    mia->ResetMyAnimatorEventValues();
    // In front of the whole character, then the second call of the same pass is ignored.
    mia->ChangeLeftHandSorting(1);
    int front = mug->GetLowesetSortingOrder();
    EXPECT_TRUE(mia->animationEventLatched());
    mia->ChangeLeftHandSorting(0);
    EXPECT_EQ(mug->GetLowesetSortingOrder(), front);
    mia->ResetMyAnimatorEventValues();
    mia->ChangeLeftHandSorting(0);
    EXPECT_LT(mug->GetLowesetSortingOrder(), front);
}

// ---------------- the balloon on its string ----------------

TEST_F(Characters, TheThreadFollowsTheBalloonAndIsLiftedWhenPressed) {
    // Over to the balloon first.
    for (int i = 0; i < 2; ++i) pan(1100, 100);
    auto* balloon = obj("BalloonOnString/StarBalloon")->getComponent<AttacherObjects>();
    ThreadRenderer* thread = balloon->thread();
    ASSERT_NE(thread, nullptr);
    auto* line = thread->getComponent<eng::LineRenderer>();
    ASSERT_EQ(line->positionCount(), 2);
    eng::Vec3 knot = obj("BalloonOnString/Hook/Knot")->transform().position();
    eng::Ref<eng::Transform> stringEnd = &obj("BalloonOnString/StarBalloon/StringEnd")->transform();
    auto end = [stringEnd] { return stringEnd->position(); };
    EXPECT_NEAR(eng::Vec3::distance(line->getPosition(0), knot), 0.f, 1e-4);
    EXPECT_NEAR(eng::Vec3::distance(line->getPosition(1), end()), 0.f, 1e-4);
    EXPECT_EQ(line->sortingLayerName, "Default");

    eng::Vec3 home = balloon->transform().localPosition();
    eng::Vec3 grab = balloon->transform().position() + eng::Vec3{0, 0.3f, 0};
    eng::Input::touchDown(0, screenOf(grab));
    frames(1);
    ASSERT_EQ(ItemMover::selectedItem.get(), &balloon->gameObject());
    EXPECT_EQ(line->sortingLayerName, "Drag_Layer");
    eng::Input::touchMove(0, screenOf(grab + eng::Vec3{1.5f, -0.5f, 0}));
    frames(2);
    EXPECT_NEAR(eng::Vec3::distance(line->getPosition(1), end()), 0.f, 1e-4);
    EXPECT_NEAR(eng::Vec3::distance(line->getPosition(0), knot), 0.f, 1e-4);  // the start stays on the hook
    eng::Input::touchUp(0);
    frames(1);
    // Let go outside its areas: it slides back within 0.25 s, and the next press can pick something.
    seconds(0.35f);
    EXPECT_NEAR(eng::Vec3::distance(balloon->transform().localPosition(), home), 0.f, 1e-3);
    EXPECT_TRUE(noClaimLeft());
    seconds(0.2f);  // the little wobble of a refused placing is over
    EXPECT_NEAR(eng::Vec3::distance(line->getPosition(1), end()), 0.f, 1e-4);
}

TEST_F(Characters, ABalloonEnabledAgainDrawsOneThreadNotTwo) {
    auto* balloon = obj("BalloonOnString/StarBalloon")->getComponent<AttacherObjects>();
    eng::Ref<ThreadRenderer> first = balloon->thread();
    balloon->gameObject().setActive(false);
    frames(1);
    balloon->gameObject().setActive(true);
    frames(2);
    EXPECT_FALSE(first);  // the earlier thread is gone
    ASSERT_NE(balloon->thread(), nullptr);
    EXPECT_EQ(eng::GameObject::findGameObjectsWithTag("Thread").size(), 1u);
    auto* line = balloon->thread()->getComponent<eng::LineRenderer>();
    EXPECT_NEAR(eng::Vec3::distance(line->getPosition(0), obj("BalloonOnString/Hook/Knot")->transform().position()), 0.f, 1e-4);
}

TEST_F(Characters, ABalloonGivenToACharacterKeepsItsThreadToTheHook) {
    openBar();
    CharacterManager* pip = takeOut("Pip", -9.0f);
    lookAt(-5.04f);
    carryCharacter(pip, {-1.0f, -2.4f, 0});
    lookAt(1.38f);  // the balloon well clear of the settings button
    auto* balloon = obj("BalloonOnString/StarBalloon")->getComponent<AttacherObjects>();
    ASSERT_FALSE(pip->isInCharacterBar);
    eng::Ref<eng::Transform> stringEnd = &obj("BalloonOnString/StarBalloon/StringEnd")->transform();
    carryItem(balloon, handPos(pip, 1));
    EXPECT_EQ(pip->heldItem(1), balloon);
    auto* line = balloon->thread()->getComponent<eng::LineRenderer>();
    frames(2);
    EXPECT_NEAR(eng::Vec3::distance(line->getPosition(1), stringEnd->position()), 0.f, 2e-3);
    EXPECT_TRUE(noClaimLeft());
}

}  // namespace

namespace {

float peakOf(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::abs(v));
    return p;
}
float rmsOf(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0.f : float(std::sqrt(sum / double(s.size())));
}

// Every character has at least three voice lines, and none is louder than the room's other effects.
TEST(CharacterVoices, EachCharacterSaysThreeLinesNoLouderThanTheOtherSounds) {
    float loudestPeak = 0, loudestRms = 0;
    for (const char* other : {"pick", "place", "drop", "pop", "click", "whoosh", "cheer", "chime", "bell"}) {
        auto clip = eng::Assets::get<eng::AudioClip>(other);
        ASSERT_NE(clip, nullptr) << other;
        loudestPeak = std::max(loudestPeak, peakOf(clip->samples()));
        loudestRms = std::max(loudestRms, rmsOf(clip->samples()));
    }
    for (const char* who : {"mia", "leo", "nana", "pip"})
        for (int i = 0; i < 3; ++i) {
            std::string name = std::string("voice_") + who + "_" + std::to_string(i);
            std::string err;
            auto clip = eng::Assets::get<eng::AudioClip>(name, &err);
            ASSERT_NE(clip, nullptr) << err;
            EXPECT_GT(peakOf(clip->samples()), 0.2f) << name;
            EXPECT_LE(peakOf(clip->samples()), loudestPeak) << name;
            EXPECT_LE(rmsOf(clip->samples()), loudestRms) << name;
            EXPECT_LT(clip->length(), 1.f) << name;
        }
}

}  // namespace

namespace {

// A two-point line: its start is taken once, its end follows every frame.
TEST(LineDraw, StartStaysWhereItWasEndFollows) {
    gw::World w(false);
    auto* from = eng::GameObject::create("From");
    auto* to = eng::GameObject::create("To");
    from->transform().setPosition({1, 1, 0});
    to->transform().setPosition({2, 0, 0});
    auto* g = eng::GameObject::create("Line");
    auto* line = g->addComponent<eng::LineRenderer>();
    auto* draw = g->addComponent<LineDraw>();
    draw->line = line;
    draw->StartingPoint = &from->transform();
    draw->EndingPoint = &to->transform();
    w.begin();
    EXPECT_NEAR(eng::Vec3::distance(line->getPosition(0), {1, 1, 0}), 0.f, 1e-5);
    from->transform().setPosition({5, 5, 0});
    to->transform().setPosition({3, -1, 0});
    w.frames(1);
    EXPECT_NEAR(eng::Vec3::distance(line->getPosition(0), {1, 1, 0}), 0.f, 1e-5);
    EXPECT_NEAR(eng::Vec3::distance(line->getPosition(1), {3, -1, 0}), 0.f, 1e-5);
    // A missing end is skipped: the line keeps its last end.
    eng::GameObject::destroy(to);
    w.frames(2);
    EXPECT_NEAR(eng::Vec3::distance(line->getPosition(1), {3, -1, 0}), 0.f, 1e-5);
}

}  // namespace

namespace {

// A bar narrower than the view with scrolling off is widened once to the view's width and then
// does not scroll; a bar set up without its button or points still opens and closes.
TEST(CharacterBarSetUp, ScrollingOffWidensTheBarAndMissingPartsAreSkipped) {
    gw::World w;
    MainScript::maxHeightFromCenter = 3;
    CharacterBarController* bar = nullptr;
    gw::spawn("Bar", &w.camObj->transform(), [&](eng::GameObject& g) {
        g.transform().setLocalPosition({0, -3.5f, 10});
        auto* sr = gw::addSprite(g, 4, 1, 0);
        (void)sr;
        bar = g.addComponent<CharacterBarController>();
        bar->isScrollingOff = true;
    });
    w.begin();
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->scrollMin(), 0.f, 1e-3);
    EXPECT_NEAR(bar->scrollMax(), 0.f, 1e-3);
    EXPECT_FALSE(bar->isScrollingOff);
    // Its top edge sits maxHeightFromCenter below the camera.
    EXPECT_NEAR(bar->transform().position().y, -3.5f, 1e-3);
    EXPECT_EQ(bar->FindTheNearestChild_WithoutParent(w.cam->transform()), -1);

    bar->PanelButtonFunction();
    w.seconds(0.9f);
    EXPECT_TRUE(bar->isCharacterPanelOpen);
    EXPECT_NEAR(w.cam->transform().position().y, -0.5f, 1e-3);  // half the bar's height; the view grew by the rest
    float viewWidth = 2 * w.cam->orthographicSize * 1280.f / 720.f;
    EXPECT_NEAR(bar->myBarRenderer->bounds().size().x, viewWidth, 1e-3);
    bar->PanelButtonFunction();
    w.seconds(0.9f);
    EXPECT_FALSE(bar->isCharacterPanelOpen);
    EXPECT_FALSE(CameraController::stop);
}

}  // namespace

namespace {

// Called by name (a control or an animation event): the cloth folds, its first child hides, and it
// drops onto the nearest floor.
TEST(ClothGoToGround, FoldsHidesItsFirstChildAndDropsOntoTheNearestFloor) {
    gw::World w;
    w.ground("Floor", {0, -2, 0}, 10, 0.5f);
    w.ground("FarFloor", {20, -9, 0}, 10, 0.5f);
    ClothAttacherObjects* cloth = nullptr;
    eng::GameObject* label = nullptr;
    gw::spawn("Dress", nullptr, [&](eng::GameObject& g) {
        g.tag = "Dress";
        g.transform().setPosition({1, 1, 0});
        gw::addSprite(g, 1, 1, 0);
        g.addComponent<eng::BoxCollider2D>();
        cloth = g.addComponent<ClothAttacherObjects>();
        cloth->arrayOfFoldedTextures = {gw::box(0.6f, 0.4f)};
        cloth->arrayofUnFoldedTexture = {gw::box(1, 1.2f)};
        label = eng::GameObject::create("Label", &g.transform());
    });
    w.begin();
    ASSERT_TRUE(cloth->callInvokable("GoToGround"));
    w.seconds(0.6f);
    EXPECT_TRUE(cloth->isFolded());
    EXPECT_FALSE(label->activeSelf());
    EXPECT_NEAR(cloth->transform().position().y, -2.f, 1e-3);
    EXPECT_NEAR(cloth->getComponent<eng::BoxCollider2D>()->size().x, 0.6f, 1e-3);
}

}  // namespace

namespace {

// Wherever a let-go piece of clothing comes to rest, it is in the room: under a floor's parent
// or in an area, drawn on "Default" at its own size, never left at the scene's root on the drag
// layer or at the size it was carried at (the mover shrinks what is carried high).
TEST(ClothLandings, EveryLandingPutsItInTheRoomOffTheDragLayerAtItsOwnSize) {
    enum class Rest { FloorRoom, FreeArea, AreaPoint };
    struct Case {
        const char* what;
        eng::Vec3 letGo;
        Rest rest;
        float restY;
        bool folded;
    };
    const Case cases[] = {
        {"on the floor", {0, -1.9f, 0}, Rest::FloorRoom, -1.9f, true},
        {"high above the floor", {0, 1.5f, 0}, Rest::FloorRoom, -2.f, true},
        {"on an area without points", {3.5f, 0.5f, 0}, Rest::FreeArea, 0.5f, false},
        {"above an area with points", {-3.5f, 1.5f, 0}, Rest::AreaPoint, -1.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gw::World w;
        w.mover->isScalingEffectUse = true;
        w.mover->TopYLimit = 0;
        w.mover->BottomYLimit = -2;
        w.mover->minScaling = 0.5f;
        w.mover->maxScaling = 1;
        eng::GameObject* floor = w.ground("Floor", {0, -2, 0}, 12, 0.5f);
        PlacingObjectData* free = w.area("Basket", {3.5f, 0.5f, 0}, 1.5f, 1);
        PlacingObjectData* shelf = w.area("Shelf", {-3.5f, -1.2f, 0}, 1.5f, 0.4f, {{-3.5f, -1.1f, 0}});
        ClothAttacherObjects* cloth = nullptr;
        gw::spawn("Dress", nullptr, [&](eng::GameObject& g) {
            g.tag = "Dress";
            g.transform().setPosition({0, -2, 0});
            gw::addSprite(g, 1, 1.2f, 4);
            g.addComponent<eng::BoxCollider2D>();
            cloth = g.addComponent<ClothAttacherObjects>();
            cloth->arrayOfFoldedTextures = {gw::box(0.6f, 0.4f)};
            cloth->arrayofUnFoldedTexture = {gw::box(1, 1.2f)};
        });
        gw::World::allow(cloth, free);
        gw::World::allow(cloth, shelf);
        w.begin();

        w.drag({0, -2, 0}, c.letGo, 0.8f);
        eng::Transform* expected = c.rest == Rest::FloorRoom ? floor->transform().parent()
                                   : c.rest == Rest::FreeArea ? &free->transform()
                                                              : shelf->arrayOfPoints[0].get();
        EXPECT_EQ(cloth->transform().parent(), expected);
        EXPECT_EQ(cloth->getComponent<eng::SpriteRenderer>()->sortingLayerName, "Default");
        EXPECT_NEAR(cloth->transform().localScale().x, 1.f, 1e-4);
        EXPECT_EQ(cloth->isFolded(), c.folded);
        EXPECT_NEAR(cloth->transform().position().y, c.restY, 1e-3);
        EXPECT_EQ(cloth->ChildOfPAO, c.rest != Rest::FloorRoom);
        EXPECT_FALSE(ItemMover::stop);
        EXPECT_FALSE(ItemMover::selectedItem);
    }
}

}  // namespace
