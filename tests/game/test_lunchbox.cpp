// The lunch-box levels, loaded from the level scene, played with injected touches: the shared
// design of food, compartments, controllers and sections over every level, the tray level, and
// the analytics events with their identifiers.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/StateDump.h"
#include "engine/services/Analytics.h"
#include "engine/services/Settings.h"
#include "engine/tween/Tween.h"
#include "game/core/Claims.h"
#include "game/lunchbox/LevelHandler.h"
#include "game/lunchbox/LunchCall.h"
#include "game/lunchbox/LunchCompartment.h"
#include "game/lunchbox/LunchFood.h"
#include "game/lunchbox/LunchLevel.h"
#include "game/lunchbox/SelectionScene.h"
#include "game/lunchbox/TrayLevel.h"
#include "game/shell/G_Analytics.h"
#include "game/shell/Loading.h"
#include "tests/game/GameWorld.h"

namespace {

using eng::GameObject;
using eng::Vec3;

// Fixture shared by the scene tests. It owns the engine and drives the game through touch 0 only;
// each helper that touches also steps the engine, so an expectation after it sees the result of
// whole frames. Positions are world units, turned into screen pixels at the last moment through
// the main camera.
struct LunchScene : ::testing::Test {
    std::unique_ptr<eng::Engine> engine;

    // Opens the level scene on level index `levelNo` (0..9 the drag levels, 10 the tray level).
    void open(int levelNo, int counterBefore = 0) {
        // Without this the old engine would still be alive while the new one is built, because
        // make_unique constructs its object before the assignment destroys the previous one.
        engine.reset();  // one engine at a time
        engine = std::make_unique<eng::Engine>();
        eng::Screen::setSize(1280, 720);
        // A fixed seed, so that anything drawn from the engine's random source comes out the same
        // in each run.
        eng::Random::seed(1);
        eng::SceneFiles::install();
        std::string error;
        // A failed ASSERT in a helper returns from the helper alone. The calling test runs on, so
        // the first failure reported is the one to read.
        ASSERT_TRUE(eng::SceneFiles::loadBuildList(error)) << error;
        // The level index and the count are set before the scene loads, because the scene picks
        // its level and resets the count while it starts. Setting them afterwards would leave the
        // wrong level on screen.
        GameManager::Instance().selectedlevelNo = levelNo;
        GameManager::Instance().counter = counterBefore;
        ASSERT_TRUE(eng::SceneManager::loadNow("Level1", &error)) << error;
        // A few frames let the components of the freshly loaded scene start before a test looks at
        // them.
        frames(3);
    }

    void frames(int n) {
        // Steps by the shared test time step, not by real time, so a wait does not depend on how
        // fast the machine is.
        for (int i = 0; i < n; ++i) engine->step(gw::kDt);
    }
    void seconds(float s) { engine->run(s, gw::kDt); }
    // The depth is dropped, since a touch has only x and y. The answer holds only for the camera
    // as it is now, so it is worked out again for each touch.
    eng::Vec2 screenOf(Vec3 w) const {
        Vec3 s = eng::Camera::main()->worldToScreenPoint(w);
        return {s.x, s.y};
    }
    void down(Vec3 w) {
        // The touch is only injected here; the game reacts to it in the frame that follows, which
        // is why each touch helper ends with one.
        eng::Input::touchDown(0, screenOf(w));
        frames(1);
    }
    // Slides the finger along a straight line, one frame a step. With 12 steps the third touch is
    // a quarter of the way and the twelfth is exactly at `to`. The starting point itself is not
    // sent, and whatever lies along the path can be touched on the way, so a test has to choose
    // its path as well as its end.
    void moveTo(Vec3 from, Vec3 to, int steps = 12) {
        for (int i = 1; i <= steps; ++i) {
            eng::Input::touchMove(0, screenOf(from + (to - from) * (float(i) / float(steps))));
            frames(1);
        }
    }
    void up() {
        // The release carries no position: the finger lifts where the last press or move left it.
        eng::Input::touchUp(0);
        frames(1);
    }
    // Presses the piece, carries it to `to` and lets go.
    void carry(LunchFood* f, Vec3 to, float settle = 0.7f) {
        // Stops this carry before the null piece is used, but not the test that asked for it.
        ASSERT_NE(f, nullptr);
        Vec3 from = f->transform().position();
        down(from);
        moveTo(from, to);
        // Holds still over the target for a moment, so the contact is noticed while the piece is
        // still held. Letting go in the same frame as the last move could send it home instead.
        frames(3);
        up();
        // The default of 0.7 s outlasts both the 0.5 s glide home and the flight into a
        // compartment, so the piece is at rest when carry returns. Pass a shorter time to look at
        // what happens in between.
        seconds(settle);
    }
    void tap(Vec3 w) {
        // Press and release last one frame each and nothing is waited for, so a caller has to let
        // any animation run itself.
        down(w);
        up();
    }

    static GameObject* obj(const std::string& path) { return eng::StateDump::find(path); }  // active or not
    // Levels are counted from 1 here but from 0 in open(): open(4) goes with controller(5). Mixing
    // the two finds no controller for the level on screen.
    LunchLevel* controller(int level) { return LunchLevel::find(level); }
    static LunchCompartment* compartmentOf(LunchFood* f) {
        // A null piece or an empty link gives null rather than a crash, so callers can assert on
        // the result.
        GameObject* g = f ? f->myMainObj.get() : nullptr;
        return g ? g->getComponent<LunchCompartment>() : nullptr;
    }
    // The pieces of a level that can be picked up now, in scene order.
    std::vector<LunchFood*> pickable(int level) {
        std::vector<LunchFood*> out;
        GameObject* root = controller(level) ? &controller(level)->gameObject() : nullptr;
        // A level without a controller gives an empty list, which a test sees as a wrong size.
        if (!root) return out;
        // An enabled collider is what counts as being ready to pick up. A piece that has been
        // taken loses its LunchFood component on landing and so drops out of the list for good.
        for (LunchFood* f : root->getComponentsInChildren<LunchFood>())
            if (auto* c = f->getComponent<eng::Collider2D>(); c && c->enabled()) out.push_back(f);
        return out;
    }
    // Puts every piece that can be picked up now into its own compartment.
    void packAll(int level) {
        // The list is taken once, before the first carry, so food that appears while packing is
        // left alone: one call packs one section. Each pointer is used for a single carry, which
        // matters because the LunchFood component is gone once its piece has landed.
        for (LunchFood* f : pickable(level)) carry(f, compartmentOf(f)->transform().position());
    }
    // Counts the times the clip was played in the whole record, not since the last call. Tests
    // therefore note the number first and compare with it afterwards.
    int sounds(const std::string& clip) {
        int n = 0;
        for (auto& s : eng::AudioSystem::current()->played()) n += s.clip == clip;
        return n;
    }
    // A reference to the count of finished groups, so each read sees the present value.
    static int& counter() { return GameManager::Instance().counter; }
    static GameObject* childOf(GameObject* g, int i) { return g ? &g->transform().child(i)->gameObject() : nullptr; }
};

// ---- the shared design, level by level ----

TEST_F(LunchScene, EveryLevelTakesAPieceOnlyInItsOwnCompartment) {
    // Only the ten drag levels share this design; the tray level, index 10, has its own tests. The
    // scene is opened afresh for each level, so a piece taken in one round cannot affect the next.
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        open(level - 1);
        std::vector<LunchFood*> pieces = pickable(level);
        // Two pieces are the least that can work, since a foreign compartment is needed further
        // down.
        ASSERT_GE(pieces.size(), 2u);
        LunchFood* piece = pieces[0];
        LunchCompartment* own = compartmentOf(piece);
        ASSERT_NE(own, nullptr);
        // The home position and the resting order are read before the first press, because the
        // press raises the order and the drag moves the piece.
        Vec3 home = piece->transform().position();
        int restOrder = piece->getComponent<eng::SpriteRenderer>()->sortingOrder;

        // On nothing: it glides home in 0.5 s, and only then drops back to its resting order; its
        // compartment's outline goes at once.
        down(home);
        EXPECT_TRUE(own->getComponent<eng::SpriteRenderer>()->enabled()) << "the outline shows while held";
        EXPECT_EQ(piece->getComponent<eng::SpriteRenderer>()->sortingOrder, restOrder + 50);
        // The drop point has to be clear of the piece's own compartment in all ten levels, or the
        // piece would be taken on the way.
        moveTo(home, {0, -0.6f, 0});
        up();
        EXPECT_FALSE(own->getComponent<eng::SpriteRenderer>()->enabled());
        // The two waits of 0.3 s stand on either side of the end of the 0.5 s glide: at about 0.3
        // s the order is still raised, at about 0.6 s it has come back.
        seconds(0.3f);
        EXPECT_EQ(piece->getComponent<eng::SpriteRenderer>()->sortingOrder, restOrder + 50) << "still gliding";
        seconds(0.3f);
        EXPECT_NEAR(piece->transform().position().x, home.x, 0.01f);
        EXPECT_NEAR(piece->transform().position().y, home.y, 0.01f);
        EXPECT_EQ(piece->getComponent<eng::SpriteRenderer>()->sortingOrder, restOrder);

        // On another piece's compartment: not taken.
        LunchCompartment* other = nullptr;
        // Keeps the last compartment that differs from the piece's own; any other would do, as the
        // piece must be refused there.
        for (LunchFood* f : pieces)
            if (compartmentOf(f) != own) other = compartmentOf(f);
        ASSERT_NE(other, nullptr);
        carry(piece, other->transform().position());
        // Neither compartment may count it: the foreign one must refuse it, and its own must not
        // be credited by a drop somewhere else.
        EXPECT_FALSE(own->done());
        EXPECT_FALSE(other->done());
        EXPECT_NEAR(piece->transform().position().x, home.x, 0.01f);

        // On its own: taken at the touch, while still held; the finger no longer moves it.
        GameObject* pieceObj = &piece->gameObject();
        // Tracks the game object itself, so the check after the landing can tell whether it still
        // exists before the raw pointer is used again. `piece` must not be used past the landing,
        // because its component is removed there; that is why the lines below go through
        // `pieceObj`.
        eng::Ref<GameObject> pieceRef(pieceObj);
        down(home);
        moveTo(home, own->transform().position());
        frames(3);
        EXPECT_TRUE(own->done());
        EXPECT_FALSE(pieceObj->getComponent<eng::Collider2D>()->enabled());
        // The finger now drags far away to (6, -4). If it still had hold of the piece, the
        // distance to the compartment would grow; the flight can only make it smaller, and 0.01 is
        // allowed for rounding.
        Vec3 during = pieceObj->transform().position();
        moveTo(own->transform().position(), {6, -4, 0}, 4);
        EXPECT_LT((pieceObj->transform().position() - own->transform().position()).length(),
                  (during - own->transform().position()).length() + 0.01f)
            << "the flight, not the finger, moves it";
        up();
        // Noted after the release but before the landing, because the drop sound belongs to the
        // landing and not to the contact.
        int drops = sounds("drop");
        seconds(0.6f);
        ASSERT_TRUE(pieceRef.get());
        EXPECT_EQ(sounds("drop"), drops + 1);
        EXPECT_NEAR(pieceObj->transform().position().x, own->transform().position().x, 0.01f);
        EXPECT_EQ(pieceObj->getComponents<LunchFood>().size(), 0u) << "it can never be picked up again";
        EXPECT_EQ(pieceObj->getComponent<eng::Collider2D>(), nullptr);
        EXPECT_FALSE(own->getComponent<eng::Collider2D>()->enabled());
        // One arrival has been counted, whatever number of pieces the group needs in all.
        EXPECT_EQ(own->completedTask, 1);
    }
}

// Compares the edges of the sprite with the visible rectangle of the camera, since a check of the
// centre alone would let half a picture hang outside. The second half uses a UI claim in place of
// a real popup and looks at what a press and a release do under it.
TEST_F(LunchScene, APieceNeverLeavesTheScreenAndAPopupFreezesIt) {
    open(1);
    LunchFood* piece = pickable(2)[0];
    Vec3 home = piece->transform().position();
    down(home);
    eng::Rect r = eng::Camera::main()->visibleRect();
    // Pushed past every corner, the whole picture stays in view (not only its centre). The path
    // keeps to the screen's edges, clear of the piece's own compartment.
    for (Vec3 far : {Vec3{30, -20, 0}, Vec3{30, 20, 0}, Vec3{30, -20, 0}, Vec3{-30, -20, 0}, Vec3{-30, 20, 0}}) {
        // Each leg starts from where the piece was held back, not from the far point the finger
        // had reached. The targets lie well outside the view, so the limit is met on each leg.
        moveTo(piece->transform().position(), far);
        eng::Bounds2D b = piece->getComponent<eng::SpriteRenderer>()->bounds();
        EXPECT_GE(b.min.x, r.x - 0.001f) << far.x << "," << far.y;
        EXPECT_LE(b.max.x, r.x + r.w + 0.001f) << far.x << "," << far.y;
        EXPECT_GE(b.min.y, r.y - 0.001f) << far.x << "," << far.y;
        EXPECT_LE(b.max.y, r.y + r.h + 0.001f) << far.x << "," << far.y;
    }
    // The rest of the test needs a piece that is still loose. Had the path brushed its
    // compartment, the later presses would find nothing to pick up.
    ASSERT_FALSE(compartmentOf(piece)->done());
    up();
    seconds(0.6f);

    // While a popup holds the screen a press does nothing.
    LunchCompartment* own = compartmentOf(piece);
    int rest = piece->getComponent<eng::SpriteRenderer>()->sortingOrder;
    // The claim lasts until release() is called, so the screen stays held through the press and
    // the let-go below.
    Claim popup = Claim::take(ClaimKind::UI);
    down(home);
    // Neither sign of being held may show: the outline stays hidden and the order is not raised by
    // 50.
    EXPECT_FALSE(own->getComponent<eng::SpriteRenderer>()->enabled());
    EXPECT_EQ(piece->getComponent<eng::SpriteRenderer>()->sortingOrder, rest);
    up();
    popup.release();
    // A let-go while a popup opened leaves the piece where it is, raised, its compartment on.
    down(home);
    moveTo(home, {0, -1, 0}, 4);
    // Taken between the press and the release, as when a popup opens with a finger still down.
    popup = Claim::take(ClaimKind::UI);
    up();
    seconds(0.6f);
    EXPECT_NEAR(piece->transform().position().y, -1, 0.05f) << "no glide home while the popup is up";
    EXPECT_EQ(piece->getComponent<eng::SpriteRenderer>()->sortingOrder, rest + 50);
    EXPECT_TRUE(own->getComponent<eng::SpriteRenderer>()->enabled());
    popup.release();
    // The drag starts from where the piece was left, since carry reads its present position. This
    // shows that the interrupted let-go has not left the piece stuck.
    carry(piece, own->transform().position());
    EXPECT_TRUE(own->done()) << "picked up again, it still goes in";
}

// Two counts are at work. completedTask counts the pieces that arrived in a group and is kept
// equal in all its compartments; the shared counter goes up by one when a group is full. With two
// bananas the first gives completedTask 1 and counter 0, the second gives 2 and 1.
TEST_F(LunchScene, AGroupCountsOnceWhenItsLastPieceArrivesAndTheSectionChanges) {
    open(1, 5);  // level 2: two bananas, one cherry, one orange in the first section
    LunchLevel* c = controller(2);
    // The scene was opened with a count of 5 on purpose, so a 0 here proves that it was reset and
    // not merely never touched.
    ASSERT_EQ(counter(), 0) << "compartments start the count again";
    std::vector<LunchFood*> bananas;
    for (LunchFood* f : pickable(2))
        if (f->itemWorking == ItemWorking::BananaCol) bananas.push_back(f);
    ASSERT_EQ(bananas.size(), 2u);
    LunchCompartment* b0 = compartmentOf(bananas[0]);
    LunchCompartment* b1 = compartmentOf(bananas[1]);
    carry(bananas[0], b0->transform().position());
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(b1->completedTask, 1) << "the whole group holds the count";
    carry(bananas[1], b1->transform().position());
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(b0->completedTask, 2);
    // The rest of the section: the third group changes it and the count starts again.
    GameObject* nextFood = childOf(c->holder(1), 1);
    // Looked up before packing and checked to be hidden, so that seeing it later proves the
    // section change brought it.
    ASSERT_FALSE(nextFood->activeSelf());
    // Only the cherry and the orange are left. They take the count from 1 to 2 and then to 3,
    // which is the number the section waits for, and it goes straight back to 0.
    packAll(2);
    EXPECT_EQ(counter(), 0);
    // The new section arrives by animation, so its food is looked for only after that has had time
    // to run.
    seconds(1.2f);
    EXPECT_TRUE(nextFood->activeSelf());
    EXPECT_FALSE(pickable(2).empty()) << "the next section's food can be picked up";
}

// Level 1's first group takes three kinds and ends its section on the group alone.
TEST_F(LunchScene, LevelOnesMixedGroupEndsTheFirstSectionWithoutTheCount) {
    open(0);
    std::vector<LunchFood*> first = pickable(1);
    ASSERT_EQ(first.size(), 3u);
    std::set<ItemType> kinds;
    for (LunchFood* f : first) {
        EXPECT_EQ(f->itemWorking, ItemWorking::ShuShiColl);
        kinds.insert(f->itemType);
    }
    // Comparing sets makes the order of the pieces in the scene irrelevant while still asking for
    // exactly these three kinds.
    EXPECT_EQ(kinds, (std::set<ItemType>{ItemType::ShuShi, ItemType::Pasta, ItemType::Noodle}));
    // The noodles shrink to 0.9 on their way in; the sushi goes to 1.
    LunchFood* noodle = nullptr;
    // Found by its object name, spelled as in the scene, because the fitted size in this group
    // depends on the name of the piece.
    for (LunchFood* f : first)
        if (f->gameObject().name == "Nodle") noodle = f;
    ASSERT_NE(noodle, nullptr);
    // The object is kept, since the LunchFood component does not outlive the landing.
    GameObject* noodleObj = &noodle->gameObject();
    carry(noodle, compartmentOf(noodle)->transform().position());
    EXPECT_NEAR(noodleObj->transform().localScale().x, 0.9f, 0.01f);
    packAll(1);
    // The other two pieces complete the group, yet the count stays at 0: this section waits for no
    // number of groups, only for the one group to be full.
    EXPECT_EQ(counter(), 0);
    seconds(1.2f);
    EXPECT_EQ(pickable(1).size(), 4u) << "fries, two eggs and chicken";
    EXPECT_EQ(counter(), 0);
}

// Level 4 accepts the kinds 29 to 33 only. Piece and compartment get the same outside kind, so
// they still match each other, and the range alone can be the reason for the refusal.
TEST_F(LunchScene, LevelFoursKindsOutsideItsRangeAreNeverTaken) {
    for (ItemType outside : {ItemType::Stickers_L4, ItemType::Trays_L4}) {
        // Opened again for each kind, because the lines below change the components of the loaded
        // scene.
        open(3);
        LunchFood* piece = pickable(4)[0];
        LunchCompartment* own = compartmentOf(piece);
        piece->itemType = outside;
        own->itemType = outside;
        int picks = sounds("pick");
        down(piece->transform().position());
        EXPECT_EQ(sounds("pick"), picks) << "no pick sound";
        // A press normally wakes the collider of the compartment. Left asleep, it cannot notice
        // the piece, however exactly the piece is laid on it.
        EXPECT_FALSE(own->getComponent<eng::Collider2D>()->enabled()) << "its compartment stays asleep";
        moveTo(piece->transform().position(), own->transform().position());
        frames(3);
        up();
        seconds(0.6f);
        EXPECT_FALSE(own->done());
        // Location holds the home of the piece, noted at its first press.
        EXPECT_NEAR(piece->transform().position().x, piece->Location.x, 0.01f) << "it glides home";
    }
}

// Most sections wait for two or three groups, this one for five. Each of its groups is a single
// piece, so four carries give a count of 4, and only the fifth may bring the next section.
TEST_F(LunchScene, LevelThreesSecondSectionNeedsAllFiveGroups) {
    open(2);
    LunchLevel* c = controller(3);
    packAll(3);
    // Time for the trays to change; until then the pieces of the second section are not ready.
    seconds(1.8f);
    std::vector<LunchFood*> second = pickable(3);
    ASSERT_EQ(second.size(), 5u);
    for (size_t i = 0; i < 4; ++i) carry(second[i], compartmentOf(second[i])->transform().position());
    EXPECT_EQ(counter(), 4);
    // Waits as long as a change of section would take, so the tray not being there means that it
    // was not sent for, and not that it is still on its way.
    seconds(1.5f);
    EXPECT_FALSE(c->holder(2)->activeSelf()) << "four groups: the milk stays away";
    carry(second[4], compartmentOf(second[4])->transform().position());
    // The fifth group takes the count to 5, and the change of section sets it back to 0 at once,
    // before the animation has run.
    EXPECT_EQ(counter(), 0);
    seconds(1.8f);
    EXPECT_TRUE(c->holder(2)->activeSelf());
    EXPECT_EQ(pickable(3).size(), 1u);
}

// Each packAll finishes one section, and the 1.8 s after it cover one tray leaving and the next
// arriving. The holder numbers show which tray came: 2 after the first section and 1 after the
// second.
TEST_F(LunchScene, LevelFiveUsesItsTraysInTheOrderZeroTwoOne) {
    open(4);
    LunchLevel* c = controller(5);
    packAll(5);
    seconds(1.8f);
    EXPECT_TRUE(c->holder(2)->activeSelf());
    EXPECT_FALSE(c->holder(1)->activeSelf());
    packAll(5);
    seconds(1.8f);
    EXPECT_TRUE(c->holder(1)->activeSelf());
    // The last section closes the box and brings the strip.
    packAll(5);
    seconds(2.0f);
    // In this level the lid is shut at local x 0; the first two levels stop theirs at -0.03.
    EXPECT_NEAR(c->LunchBoxCap->transform().localPosition().x, 0, 0.01f);
    EXPECT_TRUE(c->scrolView->activeSelf());
}

// The index of the celebration effects moves on with each celebration, so it serves as the sign of
// one: changed means celebrated, unchanged means not.
TEST_F(LunchScene, LevelFivesSaucesCelebrateOnlyInTheirNamedCompartments) {
    open(4);
    LunchLevel* c = controller(5);
    packAll(5);
    seconds(1.8f);
    std::vector<LunchFood*> sauces;
    for (LunchFood* f : pickable(5))
        if (f->itemWorking == ItemWorking::SaucesCol_L5) sauces.push_back(f);
    ASSERT_EQ(sauces.size(), 2u);
    LunchCompartment* ketchup = compartmentOf(sauces[0]);
    LunchCompartment* other = compartmentOf(sauces[1]);
    ASSERT_EQ(ketchup->gameObject().name, "Ketchup");
    // Only the object's name is changed. Kind, group and link to the piece stay as they were, so a
    // different outcome can come only from the name.
    other->gameObject().name = "Mustard";
    int index = c->paticelIndex;
    carry(sauces[0], ketchup->transform().position());
    EXPECT_NE(c->paticelIndex, index) << "Ketchup celebrates";
    index = c->paticelIndex;
    // Noted after Ketchup has landed, so that its own drop sound is not counted for Mustard.
    int drops = sounds("drop");
    carry(sauces[1], other->transform().position());
    EXPECT_EQ(c->paticelIndex, index) << "Mustard does not";
    EXPECT_EQ(sounds("drop"), drops + 1) << "but it sounds";
    EXPECT_TRUE(other->done());
}

TEST_F(LunchScene, CelebrationsPlayInTurnStartingFromTheSecond) {
    open(0);
    LunchLevel* c = controller(1);
    ASSERT_EQ(c->Particals.size(), 3u);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        c->RandomParticleGenerator();
        seen.push_back(c->paticelIndex);
        EXPECT_TRUE(c->Particals[size_t(c->paticelIndex)]->isPlaying());
    }
    // The index starts at 0 and is moved on before the effect plays, so with three effects four
    // calls give 1, 2, 0 and 1 again. The first effect is therefore heard from only at the third
    // call.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    // The index still stands at 1, outside the shortened list. The next call has to bring it back
    // into range before using it.
    c->Particals.resize(1);
    c->RandomParticleGenerator();
    EXPECT_EQ(c->paticelIndex, 0) << "a list of one plays its only effect every time";
}

TEST_F(LunchScene, ChoosingAStickerAgainReplacesIt) {
    open(5);
    LunchLevel* c = controller(6);
    c->StickerActive(2);
    c->StickerActive(0);
    // One sticker shows at a time: choosing 0 hides 2 and makes the button of 2 usable again,
    // while the button of the chosen one is locked.
    EXPECT_FALSE(c->Stickers[2]->activeSelf());
    EXPECT_TRUE(c->Stickers[0]->activeSelf());
    EXPECT_TRUE(c->ScrolviewButons[2]->interactable);
    EXPECT_FALSE(c->ScrolviewButons[0]->interactable);
    EXPECT_TRUE(c->NextButton->activeSelf());
    seconds(0.6f);
    // The button grows to 0.6, not to full size, and needs the wait to get there.
    EXPECT_NEAR(c->NextButton->transform().localScale().x, 0.6f, 0.01f);
    // The index lies past the end of the list and must be ignored without hiding the sticker
    // already chosen.
    c->StickerActive(7);  // no such sticker: nothing changes
    EXPECT_TRUE(c->Stickers[0]->activeSelf());
}

TEST_F(LunchScene, NextLeavesForTheSelectionHalfASecondAfterItsClick) {
    open(6);
    int clicks = sounds("click");
    LevelHandler::instance->NextButtonClick();
    frames(1);
    EXPECT_EQ(sounds("click"), clicks + 1);
    EXPECT_TRUE(GameManager::showAds);
    // At about 0.4 s the level must still be there, and at about 0.6 s the loading screen must
    // have replaced it, which places the change near half a second.
    seconds(0.4f);
    EXPECT_EQ(eng::SceneManager::activeScene()->name(), "Level1");
    seconds(0.2f);
    EXPECT_EQ(eng::SceneManager::activeScene()->name(), "LoadingMenu");
    // The loading screen is told its destination through this static value, so it can be checked
    // before the selection scene opens.
    EXPECT_EQ(*LoadingMenuScene::sceneName, "SelectionScene");
    // Long enough for the loading screen to run its course.
    seconds(4.5f);
    EXPECT_EQ(eng::SceneManager::activeScene()->name(), "SelectionScene");
}

TEST_F(LunchScene, TheNextLevelIsOpenedThroughTheLoadingScreenAndANumberOutsideTheLevelsLeadsBack) {
    struct Case {
        int next;
        const char* target;
        int levelAfter;
    };
    // Both cases start from index 3. A next level of 4 exists, so it becomes the selected one and
    // the level scene is loaded again. There is no level 99, so the selection stays at 3 and the
    // player goes to the selection scene.
    for (Case c : {Case{4, "Level1", 4}, Case{99, "SelectionScene", 3}}) {
        open(3);
        LevelHandler::instance->NextLevel(c.next);
        LevelHandler::instance->NextLevel(c.next);  // a second press leaves only once
        EXPECT_TRUE(GameManager::showAds);
        seconds(0.6f);
        EXPECT_EQ(eng::SceneManager::activeScene()->name(), "LoadingMenu") << c.next;
        EXPECT_EQ(*LoadingMenuScene::sceneName, c.target) << c.next;
        EXPECT_EQ(GameManager::Instance().selectedlevelNo, c.levelAfter) << c.next;
    }
}

TEST_F(LunchScene, AChosenStickerIsRememberedForItsLevel) {
    open(5);
    LunchLevel* c = controller(6);
    ASSERT_NE(c, nullptr);
    c->StickerActive(2);
    // The key uses the level's index, 5 for level 6, and the value is the sticker's index plus
    // one: sticker 2 is kept as 3 and sticker 0 as 1. That leaves 0 free to mean that nothing was
    // chosen.
    EXPECT_EQ(eng::Settings::shared().getInt(LevelStickerKey(5), 0), 3);
    c->StickerActive(0);  // the last choice is the one kept
    EXPECT_EQ(eng::Settings::shared().getInt(LevelStickerKey(5), 0), 1);
    // The neighbouring level's key must be untouched, which would catch a key made from the wrong
    // index.
    EXPECT_EQ(eng::Settings::shared().getInt(LevelStickerKey(4), 0), 0);
    // Settings outlive the scene, so the key is removed to keep the choice from showing up in
    // another test.
    eng::Settings::shared().deleteKey(LevelStickerKey(5));
}

// ---- the tray level ----

struct TrayLevelScene : LunchScene {
    Level1* level() { return obj("Levels/TrayLevel")->getComponent<Level1>(); }
    Vec3 button(int t) { return obj("Levels/TrayLevel/TrayArea/TrayMain/Holder" + std::to_string(t) + "/Button")->transform().position(); }
    // In its tray, or once collected in its tray's well of the box.
    GameObject* item(int t, int j) {
        GameObject* inTray = obj("Levels/TrayLevel/TrayArea/TrayMain/Holder" + std::to_string(t) + "/Tray" + std::to_string(t) +
                                 "/Item" + std::to_string(j));
        // Collecting moves the item under another parent, and its path changes with it. Looking in
        // the tray first and then in the box lets callers use the same two numbers before and
        // after.
        return inTray ? inTray : obj("Levels/TrayLevel/Box/Place" + std::to_string(t) + "/Item" + std::to_string(j));
    }
    TraysController* tray(int t) { return level()->Trays[size_t(t)]->getComponent<TraysController>(); }
    // Slides one finger across every item of the open tray.
    void sweep(int t) {
        // Both ends are read before the touch, because the items leave their places once the
        // finger reaches them. The 20 small steps let the finger pass over the middle item instead
        // of jumping across it.
        Vec3 a = item(t, 0)->transform().position(), b = item(t, 2)->transform().position();
        down(a);
        moveTo(a, b, 20);
        up();
    }
};

TEST_F(TrayLevelScene, TraysOpenOneAtATimeAndAFingerCollectsWhatItSlidesOver) {
    open(10);
    tap(button(0));
    seconds(0.5f);
    EXPECT_EQ(tray(0)->TrayType, ControllerTray::ActiveTray);
    EXPECT_TRUE(item(0, 0)->activeSelf());
    // hitCount is the number of items still to be collected from the open tray. It falls from 3 to
    // 0 during the sweep, while taskCount grows over the whole level.
    EXPECT_EQ(level()->hitCount, 3);
    sweep(0);
    EXPECT_EQ(level()->taskCount, 3);
    EXPECT_EQ(level()->hitCount, 0);
    EXPECT_EQ(item(0, 1)->getComponent<eng::SpriteRenderer>()->color.a, 1.f);
    EXPECT_FALSE(obj("Levels/TrayLevel/Checklists/Checklist0/Entry0")->activeSelf());
    EXPECT_EQ(sounds("pop"), 3);
    // item() now finds the pieces wherever they have gone, so this sweep really passes over them
    // again and does not just cross an empty tray.
    sweep(0);
    EXPECT_EQ(level()->taskCount, 3) << "an item is collected once";

    // Opening the second tray closes the first, which stays marked open until its closing ends.
    tap(button(1));
    // Checked right after the tap, while the closing still runs; half a second later the mark has
    // changed. Code that reads TrayType has to reckon with this delay.
    EXPECT_EQ(tray(0)->TrayType, ControllerTray::ActiveTray);
    seconds(0.5f);
    EXPECT_EQ(tray(0)->TrayType, ControllerTray::IdelTray);
    EXPECT_TRUE(item(1, 0)->activeSelf());
    // Pressing the open tray's button closes it and hides its items.
    tap(button(1));
    seconds(0.5f);
    EXPECT_FALSE(item(1, 0)->activeSelf());
    EXPECT_EQ(tray(1)->TrayType, ControllerTray::IdelTray);
}

TEST_F(TrayLevelScene, TheLastItemSendsTheTraysAwayAndTheLidShutsOnATap) {
    open(10);
    // One tray after another, with time for each to open, since its items can be collected only
    // then. Three trays of three items make the nine tasks checked below.
    for (int t = 0; t < 3; ++t) {
        tap(button(t));
        seconds(0.5f);
        sweep(t);
    }
    Level1* l = level();
    EXPECT_EQ(l->taskCount, 9);
    // Covers the flight of the last piece, yet stays below the 1 s after which the lid becomes
    // ready, so the lid can still be found asleep a few lines on.
    seconds(0.8f);
    // Every piece flew into its tray's well of the box, and every well is filled.
    const eng::Bounds2D box = obj("Levels/TrayLevel/Box")->getComponent<eng::SpriteRenderer>()->bounds();
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(obj("Levels/TrayLevel/Box/Place" + std::to_string(t))->transform().childCount(), 3);
        EXPECT_TRUE(obj("Levels/TrayLevel/Box/Fill" + std::to_string(t))->activeInHierarchy());
        for (int j = 0; j < 3; ++j) EXPECT_TRUE(box.contains(item(t, j)->transform().position())) << t << " " << j;
    }
    GameObject* cap = l->cap.get();
    EXPECT_FALSE(cap->getComponent<eng::Collider2D>()->enabled());
    seconds(1.05f);
    // About 1.85 s have passed since the last item, well beyond the 1 s delay.
    EXPECT_TRUE(cap->getComponent<eng::Collider2D>()->enabled()) << "Delay came 1 s after the last item";
    // The trays need this time to slide out below the screen, and the hand that points at the lid
    // shows up by then.
    seconds(1.1f);
    EXPECT_TRUE(l->hand->activeSelf());
    EXPECT_LT(l->trayMainObject->transform().position().y, -5.f);
    // The point to press depends on where the open lid lies: to the left of the middle it is
    // pressed at x -4.9, otherwise at x 0.
    tap(cap->getComponent<eng::Collider2D>()->bounds().center().x < 0 ? Vec3{-4.9f, 1.9f, 0} : Vec3{0, 1.9f, 0});
    EXPECT_FALSE(l->hand->activeSelf());
    seconds(1.1f);
    EXPECT_NEAR(cap->transform().localEulerAngles().z, 0, 0.5f);
    EXPECT_TRUE(LevelHandler::instance->stickerGrid->activeSelf());
    // The trays went away; the box keeps what was packed, under the shut lid.
    for (int t = 0; t < 3; ++t)
        for (int j = 0; j < 3; ++j) EXPECT_TRUE(box.contains(item(t, j)->transform().position())) << t << " " << j;
}

// ---- analytics ----

TEST_F(LunchScene, EveryAnalyticsIdentifierIsSentAsWritten) {
    open(3);  // level index 3: the handler's start event
    // Puts an event on one line as status, part1, part2 and score, so a whole event can be
    // compared with one string, for example "start Selection|SelectionSceneStart|0".
    auto progression = [](const nlohmann::ordered_json& e) {
        return e["status"].get<std::string>() + " " + e["part1"].get<std::string>() + "|" + e["part2"].get<std::string>() + "|" +
               std::to_string(e["score"].get<int>());
    };
    // The last progression event (the ad manager's own ad events may come after it).
    auto lastProgression = [] {
        // The starting values give " ||-1" when there was no progression event at all, which
        // matches no expected text and so fails plainly.
        nlohmann::ordered_json found = {{"status", ""}, {"part1", ""}, {"part2", ""}, {"score", -1}};
        for (const auto& e : eng::Analytics::sent())
            if (e["kind"] == "progression") found = e;
        return found;
    };
    // The number in the name is the level's index with a 1 written after it: index 3 gives 31, not
    // level 4. The score is the index plus one. These texts must stay exactly as they are sent.
    EXPECT_EQ(progression(lastProgression()), "start Level31|Level 31 Start|4");

    struct Case {
        std::function<void()> call;
        std::vector<std::string> sent;
    };
    // The cases run in this order in one open scene. The last one starts the trip back to the
    // selection, so it has to stay last; the checks after the loop rely on that trip.
    std::vector<Case> cases = {
        {[] { G_Analytics::LogEvent("MainMenu", "PlayButtonClicked", 0); }, {"design MainMenu:PlayButtonClicked:0"}},
        {[] { G_Analytics::LogEvent("MainMenu", "RateButtonClicked", 0); }, {"design MainMenu:RateButtonClicked:0"}},
        {[] { G_Analytics::LogEvent("x", "y", 2.5f); }, {"design x:y:2.5"}},
        {[] { G_Analytics::LogScreen("Home"); }, {"design screenName:Home"}},
        {[] { G_Analytics::LogLevelStart(3); }, {"progression start GamePlay|Level|3", "design GamePlay:LevelMode:3"}},
        {[] { G_Analytics::LogLevelComplete(4); }, {"progression complete GamePlay|Level|4", "design LevelComplete:levelNumber:4"}},
        {[] { G_Analytics::LogLevelFail(5); }, {"progression fail GamePlay|Level|5", "design LevelFail:levelNumber:5"}},
        {[] { G_Analytics::rewardedVideoFailed("Home", 2); }, {"ad failedShow rewardedVideo Home 2"}},
        {[] { G_Analytics::rewardGivenToUser("Kitchen", 7); }, {"ad rewardReceived rewardedVideo Kitchen 7"}},
        {[] { G_Analytics::initialize(); }, {"initialize"}},
        {[] { G_Analytics::GameOver(); }, {"endSession"}},
        {[] { LevelHandler::instance->NextButtonClick(); }, {"progression complete Level31|Level 31 Completed|4"}},
    };
    for (auto& c : cases) {
        // Only events added by this call are compared, and the whole list must match, so an extra
        // event or a swapped order fails as well.
        size_t before = eng::Analytics::sent().size();
        c.call();
        std::vector<std::string> got;
        for (size_t i = before; i < eng::Analytics::sent().size(); ++i) {
            const auto& e = eng::Analytics::sent()[i];
            std::string kind = e["kind"];
            if (kind == "design") got.push_back("design " + e["id"].get<std::string>());
            else if (kind == "progression") got.push_back("progression " + progression(e));
            else if (kind == "ad")
                got.push_back("ad " + e["action"].get<std::string>() + " " + e["adType"].get<std::string>() + " " +
                              e["network"].get<std::string>() + " " + e["placement"].get<std::string>());
            else got.push_back(kind);
        }
        EXPECT_EQ(got, c.sent);
    }
    // The selection screen's events, levels 0 and 12.
    seconds(5.0f);  // the handler's trip back to the selection, through the loading screen
    ASSERT_EQ(eng::SceneManager::activeScene()->name(), "SelectionScene");
    // Gives the selection scene time to start and send its own event.
    frames(2);
    EXPECT_EQ(progression(lastProgression()), "start Selection|SelectionSceneStart|0");
    auto* sel = eng::GameObject::findObjectOfType<SelectionScene>();
    ASSERT_NE(sel, nullptr);
    // Both taps fall within the short wait before the scene is left, so the second one still finds
    // this screen. The same pattern holds here: index 0 is written 01 and index 12 is written 121.
    sel->ChangeScene(0);
    EXPECT_EQ(eng::Analytics::sent().back()["id"], "Selection:Level01ButtonSelected:0");
    sel->ChangeScene(12);
    EXPECT_EQ(eng::Analytics::sent().back()["id"], "Selection:Level121ButtonSelected:0");
    EXPECT_EQ(GameManager::Instance().selectedlevelNo, 12) << "the last tap within the wait wins";

    // Every event is also a line of analytics.jsonl in the data folder.
    std::ifstream in(eng::Settings::dataDir() / "analytics.jsonl");
    std::string line, last;
    while (std::getline(in, line)) last = line;
    EXPECT_NE(last.find("Selection:Level121ButtonSelected:0"), std::string::npos);
}

// Runs without a scene, on a writer with a limit of 400 bytes. The identifiers alone come to 670
// characters over the 20 events (ten of 33 and ten of 34), so the file has to be rotated at least
// once.
TEST(LunchAnalytics, TheEventFileIsRotatedBeforeItPassesItsLimit) {
    // The process number keeps two test runs at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("pp_analytics_" + std::to_string(::getpid()));
    // Removes what an earlier run with the same process number may have left, which would
    // otherwise count towards the size.
    std::filesystem::remove_all(dir);
    eng::JsonLinesAnalytics a(dir, 400);
    for (int i = 0; i < 20; ++i) a.designEvent("Selection:Level" + std::to_string(i) + "1ButtonSelected:0");
    EXPECT_LE(std::filesystem::file_size(a.file()), 400u);
    auto old = a.file();
    // On a path, += adds the text to the file name itself, while / would start a new folder level.
    old += ".1";
    EXPECT_TRUE(std::filesystem::exists(old));
    EXPECT_LE(std::filesystem::file_size(old), 400u);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A scene control naming an operation nothing answers says so once, naming the control and the
// operation, and the game goes on.
TEST_F(LunchScene, AControlCallingAnUnknownOperationWarnsOnce) {
    // Level 1 is open, and its own next button is used, so the call goes through a real control of
    // the scene.
    open(0);
    GameObject* next = obj("Levels/Level_1/Canvas/NextButton");
    ASSERT_NE(next, nullptr);
    auto* call = next->getComponent<LunchButton>();
    ASSERT_NE(call, nullptr);
    call->method = "NextButtonClik";
    // Drops the lines logged while loading, so that only those from the clicks are counted.
    eng::Log::clear();
    call->click();
    call->click();
    int warnings = 0;
    // Adds one for each line that mentions the misspelled name; two clicks must give a total of 1.
    for (auto& l : eng::Log::lines()) warnings += l.find("NextButtonClik") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(eng::Log::contains("LunchButton \"NextButton\""));
    call->target = nullptr;
    // The operation is a valid one again, so the missing target is the only thing that can stop
    // the click.
    call->method = "NextButtonClick";
    call->click();  // no target: nothing happens, nothing breaks
    // A working next button leaves the level after half a second. Waiting 0.6 s makes staying in
    // the level a real proof that nothing was started.
    seconds(0.6f);
    EXPECT_EQ(eng::SceneManager::activeScene()->name(), "Level1");
}

}  // namespace

namespace {

// Scene files name every per-level class letter for letter, and each controller lists its fields
// in its own level's order.
// Every group kind of every level: how its piece is fitted at contact and which section operation
// it hands over to, when, with which arguments and after how many completed groups. Written out in
// full so that an edit of one level's row cannot quietly change another's.
TEST(LunchNames, EveryGroupFitsItsPieceAndHandsOverAsItsLevelSays) {
    // working scale(- none, name: by the piece's name) rotation operation@c|l|d(contact, landing,
    // delayed) (arguments) #threshold
    const char* levels[10] = {
        "ShuShiColl name 0 EndFirstSection@c(0,0,0)#0|FriesColl - 0 ThirdTimeFoodAppear@c(0,0,0)#3|"
        "EggColl - 0 ThirdTimeFoodAppear@c(0,0,0)#3|ChickenCol - 0 ThirdTimeFoodAppear@c(0,0,0)#3|"
        "LemonCol 1.2 0 NextButtonAppear@d(0,0,0)#3|PasteriesCol - 0 NextButtonAppear@d(0,0,0)#3|"
        "SaucesCol - 0 NextButtonAppear@d(0,0,0)#3",
        "BananaCol 1 0 NewFoodAppear@c(1,0,0)#3|CherriesCol 1.3 0 NewFoodAppear@c(1,0,0)#3|"
        "OrangesCol 1 0 NewFoodAppear@c(1,0,0)#3|WatermalonCol 1 0 NewFoodAppear@c(2,0,0)#3|"
        "KiwiCol 1 0 NewFoodAppear@c(2,0,0)#3|BlueBarriesCol 1 0 NewFoodAppear@c(2,0,0)#3|"
        "SweetLimeCol 1 0 NewFoodAppear@c(3,0,0)#3|StrawberryCol 0.85 0 NewFoodAppear@c(3,0,0)#3|"
        "AppleCol 1.1 0 NewFoodAppear@c(3,0,0)#3|GrapesCol - 0 NextButtonAppear@d(0,0,0)#1",
        "SandwitchesCol 1 0 RedTrayApear@c(0,0,0)#3|EggsCol_L3 1 0 RedTrayApear@c(0,0,0)#3|"
        "BrocolliesCol 0.85 0 PinkTrayApear@c(0,0,0)#5|MilkCol 1 0 NextButtonAppear@c(0,0,0)#1|"
        "CachewCols 1 0 PinkTrayApear@c(0,0,0)#5|WalnutesCol 1 0 PinkTrayApear@c(0,0,0)#5|"
        "PeantesCol 1 0 PinkTrayApear@c(0,0,0)#5|AlmondsCol 1 0 PinkTrayApear@c(0,0,0)#5|"
        "AppleCol_L3 1 0 RedTrayApear@c(0,0,0)#3",
        "BBQ_StickesCol_L4 1 0 RedTrayApear@c(0,0,0)#2|SauceCol_L4 1 0 RedTrayApear@c(0,0,0)#2|"
        "LaddosCol_L4 1 0 NextButtonAppear@c(0,0,0)#1|SamosasCol_L4 1 0 BlueTrayApear@c(0,0,0)#2|"
        "CipsCol_L4 1 0 BlueTrayApear@c(0,0,0)#2",
        "BurgerCol_L5 1 0 NextButtonAppear@c(0,0,0)#2|PepsiCol_L5 1 0 RedTrayApear@c(0,0,0)#2|"
        "SaucesCol_L5 1 0 RedTrayApear@c(0,0,0)#2|SandwitchCol_L5 1 0 BlueTrayApear@c(0,0,0)#2|"
        "ChickenLegCol_L5 1 0 BlueTrayApear@c(0,0,0)#2|FriesCol_L5 1 0 NextButtonAppear@c(0,0,0)#2",
        "SweetLimesCol_L6 1 0 NewFoodAppear@c(0,0,0)#3|StrawberiesCol_L6 1 0 NewFoodAppear@c(0,0,0)#3|"
        "SandwitchesCol_L6 1 0 NewFoodAppear@c(0,0,0)#3|DonotCol_L6 1 0 NextButtonAppear@c(0,0,0)#2|"
        "DrumStickCol_L6 1 1 NextButtonAppear@c(0,0,0)#2",
        "JuiceCol_L7 1 0 NextButtonAppear@l(0,0,0)#1|DrumStickCol_L7 - 0 NewFoodAppear@l(1,0,2)#1|"
        "SaladPieceCol_L7 1 0 NewFoodAppear@l(2,2,2)#2|PattiesCol_L7 1 0 NewFoodAppear@l(2,2,2)#2|"
        "ShawarmaCol_L7 1 0 NewFoodAppear@l(1,1,2)#1",
        "CookiesCol_L8 1 1 NewFoodAppear@c(1,2,2)#1|PasteriesCol_L8 1 1 NewFoodAppear@c(2,0,2)#2|"
        "CupCakesCol_L8 1 1 NewFoodAppear@c(2,0,2)#2|DonotesCol_L8 1 1 NewFoodAppear@c(1,1,2)#1|"
        "Marcooncol_L8 1 1 NextButtonAppear@c(0,0,0)#1",
        "MashmalloesCol_L9 1 1 NewLuchboxApear@l(1,0,2)#1|CandiesCol_L9 1 1 NewFoodAppear@l(1,1,2)#1|"
        "BearJelliesCol_L9 1 1 NewFoodAppear@l(2,2,2)#2|LolipopsCol_L9 1 1 NextButtonAppear@l(0,0,0)#1|"
        "CocolatesCol_L9 1 1 NewFoodAppear@l(2,2,2)#2",
        "PizzasCol_L10 1 1 PlateAppear@l(0,0,0)#2|SandwichsCol_L10 1 1 MiddlePlateApear@l(0,0,0)#2|"
        "SaladpieceCol_L10 1 1 MiddlePlateApear@l(0,0,0)#2|CanCol_L10 1 1 PlateAppear@l(0,0,0)#2|"
        "PaseriesCol_L10 1 1 NextButtonAppear@l(0,0,0)#1",
    };
    // Each level's own food kinds, where its lid shuts, how its next button pops, and whether its
    // compartments clear TrayChecker.
    const char* extras[10] = {"1-9 lid -0.03 pop 0 tray 0",  "10-19 lid -0.03 pop 0.6 tray 0",
                              "20-28 lid 0 pop 0.6 tray 1",  "29-33 lid 0 pop 0.6 tray 1",
                              "36-41 lid 0 pop 0.6 tray 1",  "42-46 lid 0 pop 0.6 tray 1",
                              "47-51 lid 0 pop 0.6 tray 1",  "52-56 lid 0 pop 0.6 tray 1",
                              "57-61 lid 0 pop 0.6 tray 1",  "62-66 lid 0 pop 0.6 tray 1"};
    // %g drops trailing zeros, so 1.0f is written as 1 and 0.85f as 0.85, matching the numbers in
    // the tables above.
    auto num = [](float v) {
        char b[16];
        std::snprintf(b, sizeof b, "%g", double(v));
        return std::string(b);
    };
    // The letter is picked by the numeric value of the moment, so contact, landing and delayed
    // must keep the values 0, 1 and 2.
    const char* when = "cld";
    for (int level = 1; level <= 10; ++level) {
        const lunch::LevelRow* row = lunch::levelRow(level);
        ASSERT_NE(row, nullptr) << level;
        std::string got;
        // The text is built in the order of the rows, so moving a group within its level fails the
        // comparison too.
        for (const lunch::GroupRule& g : row->groups) {
            if (!got.empty()) got += "|";
            // Looks the name up by value. A value without a name adds nothing, and the row then
            // fails to match.
            for (auto& [name, value] : eng::EnumNames<ItemWorking>::values())
                if (value == g.working) got += name;
            // A size chosen by name goes before a fixed one, and a dash stands for a group that
            // sets no size.
            got += " " + (g.scaleByName ? std::string("name") : g.scale ? num(*g.scale) : std::string("-"));
            got += g.rotate ? " 1 " : " 0 ";
            got += lunch::opName(g.op);
            got += std::string("@") + when[int(g.when)];
            got += "(" + std::to_string(g.args[0]) + "," + std::to_string(g.args[1]) + "," + std::to_string(g.args[2]) + ")";
            // The number of groups to wait for depends on the operation and its first argument,
            // not on the operation alone: in level 7 NewFoodAppear waits for 1 group when that
            // argument is 1 and for 2 when it is 2.
            got += "#" + std::to_string(row->threshold(g.op, g.args[0]));
        }
        EXPECT_EQ(got, levels[level - 1]) << "level " << level;
        std::string extra = std::to_string(row->typeMin) + "-" + std::to_string(row->typeMax) + " lid " +
                            num(row->lidX) + " pop " + num(row->nextButtonScale) + " tray " +
                            (row->trayChecker ? "1" : "0");
        EXPECT_EQ(extra, extras[level - 1]) << "level " << level;
    }
    // Levels run from 1 to 10, and a number on either side has no row; callers have to expect
    // null.
    EXPECT_EQ(lunch::levelRow(0), nullptr);
    EXPECT_EQ(lunch::levelRow(11), nullptr);
}

TEST(LunchNames, EveryLevelClassIsRegisteredByItsNameWithItsFieldsInOrder) {
    // Scene files name every field letter for letter, so the whole declaration order is checked.
    struct Row {
        // One level in each row: the three class names as scene files write them, then all the
        // controller's fields in one string separated by spaces.
        const char *controller, *food, *compartment, *fields;
    };
    const Row rows[] = {
        {"FirstLevel", "Drag_Level1", "Coll_Level1",
         "shushi_coll Fries Eggs Chicken Lemon Sauces Pasteries Plates Stickers NextButton LunchBoxCap scrolView "
         "ScrolviewButons Particals paticelIndex"},
        {"Level2", "Level2Drag", "Level2Coli",
         "Bananas Plates Charries Oranges Strawberries Sweetlime Apples WaterMaalon BlueBaries Kivi Grapes Stickers "
         "NextButton LunchBoxCap scrolView ScrolviewButons Particals paticelIndex"},
        {"Level3", "Level3Drag", "Level3Coli",
         "Sandwitches Eggs Brocollies Milk Cachews Walnutes Peantes Almonds Apple_3 Stickers Trays NextButton "
         "LunchBoxCap scrolView ScrolviewButons Particals paticelIndex"},
        {"Level4", "Level4Drag", "Level4Coli",
         "Particals paticelIndex BBQ_Stickes Sauce Laddos Samosas Cips Stickers Trays NextButton LunchBoxCap scrolView "
         "ScrolviewButons"},
        {"Level5", "Level5Drag", "Level5Coli",
         "Particals paticelIndex Burger_L5 Pepsi_L5 Sauces_L5 Sandwitch_L5 ChickenLeg_L5 Fries_L5 Stickers Trays "
         "ScrolviewButons NextButton LunchBoxCap scrolView"},
        {"Level6", "Level6Drag", "Level6Coli",
         "SweetLimes_L6 Strawberies_L6 Sandwitches_L6 Donot_L6 DrumStick_L6 Stickers Plates ScrolviewButons NextButton "
         "LunchBoxCap scrolView Particals paticelIndex"},
        {"Level7", "Level7Drag", "Level7Coli",
         "Particals paticelIndex Juice_L7 DrumStick_L7 SaladPiece_L7 Patties_L7 Shawarma_L7 Stickers Tray "
         "ScrolviewButons NextButton LunchBoxCap scrolView"},
        {"Level8", "Level8Drag", "Level8Coli",
         "Cookies_L8 Pasteries_L8 CupCakes_L8 Donotes_L8 Marcoon_L8 Stickers Tray NextButton LunchBoxCap scrolView "
         "ScrolviewButons Particals paticelIndex"},
        {"Level9", "Level9Drag", "Level9Coli",
         "LunchBox2 LunchBox2Items NextButton LunchBoxCap scrolView Mashmalloes_L9 Candies_L9 BearJellies_L9 "
         "Lolipops_L9 Cocolates_L9 Stickers Tray ScrolviewButons Particals paticelIndex"},
        {"Level10", "Level10Drag", "Level10Coli",
         "NextButton LunchBoxCap scrolView BlueTray Pizzas_L10 Sandwichs_L10 Saladpiece_L10 Can_L10 Paseries_L10 "
         "Stickers Plates ScrolviewButons Particals paticelIndex"},
    };
    for (const Row& r : rows) {
        const eng::ComponentType* c = eng::ComponentRegistry::byName(r.controller);
        ASSERT_NE(c, nullptr) << r.controller;
        std::string all;
        // Joined in the order of declaration, so a field that is missing, added, renamed or moved
        // shows up as a difference. The odd spellings are part of the format and must not be
        // corrected.
        for (size_t i = 0; i < c->fields().size(); ++i) all += (i ? " " : "") + c->fields()[i].name;
        EXPECT_EQ(all, r.fields) << r.controller;
        for (const char* n : {r.food, r.compartment}) {
            const eng::ComponentType* t = eng::ComponentRegistry::byName(n);
            ASSERT_NE(t, nullptr) << n;
            // The two kinds of class are told apart by comparing text, not pointers. The food
            // class must have mySortingOrdder and the compartment class requiredNoOfTask.
            EXPECT_NE(t->field(std::string_view(n) == r.food ? "mySortingOrdder" : "requiredNoOfTask"), nullptr) << n;
        }
    }
    for (const char* n : {"LevelHandler", "SelectionScene", "Level1", "TraysController"})
        EXPECT_NE(eng::ComponentRegistry::byName(n), nullptr) << n;
}

}  // namespace

namespace {

// The food of a tray that is still coming up can already be picked up (levels 7 to 9, and the
// plates of levels 2, 6 and 10). A piece first pressed as it peeps in at the bottom, and let go at
// once, goes back onto its tray where the tray ends up, not to the spot below the screen where it
// was first touched.
TEST_F(LunchScene, APiecePressedWhileItsTrayIsStillComingGoesBackOntoTheTray) {
    open(6);
    packAll(7);  // the drumsticks: tray 0 leaves, tray 1 comes up with the shawarma
    eng::Rect r = eng::Camera::main()->visibleRect();
    LunchFood* piece = nullptr;
    Vec3 press{};
    // Goes forward one frame at a time, since the piece crosses the lower edge only briefly and a
    // longer wait could miss it. After 120 frames the search gives up and the assertion below
    // reports it.
    for (int i = 0; i < 120 && !piece; ++i) {
        frames(1);
        for (LunchFood* f : pickable(7)) {
            eng::Bounds2D b = f->getComponent<eng::SpriteRenderer>()->bounds();
            if (b.max.y > r.y + 0.25f && b.min.y < r.y) {  // only its top shows yet
                piece = f;
                // 0.1 above the lower edge lies inside the part that shows, because the piece was
                // required to reach more than 0.25 above it.
                press = {b.center().x, r.y + 0.1f, 0};
            }
        }
    }
    ASSERT_NE(piece, nullptr) << "a piece of the coming tray shows its top while the tray slides";
    // Taken relative to the tray, which is still moving. The local position stays the same while
    // the parent slides, whereas a world position noted now would be the spot below the screen.
    Vec3 restLocal = piece->transform().localPosition();
    down(press);
    up();
    // Covers both the rest of the tray's slide and the glide of the piece.
    seconds(2.f);
    EXPECT_NEAR(piece->transform().localPosition().x, restLocal.x, 0.01f);
    EXPECT_NEAR(piece->transform().localPosition().y, restLocal.y, 0.01f);
    eng::Bounds2D b = piece->getComponent<eng::SpriteRenderer>()->bounds();
    EXPECT_GE(b.min.y, r.y) << "the whole piece is back in view";
    LunchCompartment* own = compartmentOf(piece);
    // The piece must also be usable afterwards, so it is packed in the ordinary way.
    carry(piece, own->transform().position());
    EXPECT_TRUE(own->done());
}

TEST_F(LunchScene, HomeIsWhereThePieceWasFirstPressedAndARepressDoesNotStopTheGlide) {
    open(2);
    LunchFood* piece = pickable(3)[0];
    Vec3 home = piece->transform().position();
    int rest = piece->getComponent<eng::SpriteRenderer>()->sortingOrder;
    carry(piece, {-2, -1, 0});
    EXPECT_NEAR(piece->transform().position().x, home.x, 0.01f);
    // Let go, then caught again half-way home: the glide runs to its end, and there the orders
    // come back to rest although the piece is held.
    down(home);
    moveTo(home, {3, -1, 0}, 6);
    up();
    // Half of the 0.5 s glide, so the piece is caught well away from both ends.
    seconds(0.25f);
    Vec3 midway = piece->transform().position();
    down(midway);
    seconds(0.1f);
    // The finger rests at the midway point, so the piece can have come at least 0.1 nearer to home
    // only because the glide goes on.
    EXPECT_LT(std::fabs(piece->transform().position().x - home.x), std::fabs(midway.x - home.x) - 0.1f) << "still gliding";
    // Together with the earlier waits this makes about 0.6 s since the let-go, past the end of the
    // glide.
    seconds(0.25f);
    EXPECT_TRUE(piece->held());
    EXPECT_EQ(piece->getComponent<eng::SpriteRenderer>()->sortingOrder, rest);
    up();
    seconds(0.6f);
    // The press half-way home must not overwrite Location, or the piece would from then on return
    // to a spot in the middle of the screen.
    EXPECT_NEAR(piece->Location.x, home.x, 0.01f) << "home stays where the first press took it";
}

TEST_F(LunchScene, LaterSectionsBringBackOnlyTheirPlates) {
    // Level 2's fourth section comes on the middle plate alone.
    open(1);
    LunchLevel* two = controller(2);
    // Three rounds of packing and waiting bring the level to its fourth section.
    for (int section = 0; section < 3; ++section) {
        packAll(2);
        seconds(2.2f);
    }
    // A plate in use stands at local y 0, and one that has been sent away is parked at -5.58, so
    // the heights tell which plates came back.
    EXPECT_NEAR(two->holder(1)->transform().localPosition().y, 0, 0.01f);
    EXPECT_NEAR(two->holder(0)->transform().localPosition().y, -5.58f, 0.01f);
    EXPECT_NEAR(two->holder(2)->transform().localPosition().y, -5.58f, 0.01f);
    EXPECT_EQ(pickable(2).size(), 1u) << "the grapes";

    // Level 6's second section comes on the outer plates.
    open(5);
    LunchLevel* six = controller(6);
    packAll(6);
    seconds(2.2f);
    EXPECT_NEAR(six->holder(0)->transform().localPosition().y, 0, 0.01f);
    EXPECT_NEAR(six->holder(2)->transform().localPosition().y, 0, 0.01f);
    EXPECT_NEAR(six->holder(1)->transform().localPosition().y, -5.58f, 0.01f);
}

// Follows the strip by its position while it is still inactive: its slide runs together with the
// lid, and it is switched on only later. Switching it on first would change what the player sees.
TEST_F(LunchScene, LevelFoursStripSlidesWithTheLidWhileStillHidden) {
    open(3);
    LunchLevel* c = controller(4);
    for (int section = 0; section < 2; ++section) {
        packAll(4);
        seconds(1.8f);
    }
    // The height before the last section ends, to compare the slide with.
    float stripY = c->scrolView->transform().localPosition().y;
    std::vector<LunchFood*> last = pickable(4);
    ASSERT_EQ(last.size(), 1u);
    // With no settling time carry returns right after the release, so the waits below are measured
    // from there and not from 0.7 s later.
    carry(last[0], compartmentOf(last[0])->transform().position(), 0.f);  // tray 2 goes down...
    EXPECT_FALSE(c->scrolView->activeSelf());
    seconds(0.6f);  // ...then the lid and the strip's slide together
    EXPECT_FALSE(c->scrolView->activeSelf());
    EXPECT_GT(c->scrolView->transform().localPosition().y, stripY) << "sliding while hidden";
    seconds(0.6f);
    EXPECT_TRUE(c->scrolView->activeSelf());
    // The slide ends at local y 10, and by then the strip has been switched on.
    EXPECT_NEAR(c->scrolView->transform().localPosition().y, 10, 0.01f);
}

}  // namespace
