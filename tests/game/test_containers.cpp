// Openable containers: lockers (swinging door, picture swap on sprite or collider bounds), the
// curtain and the cell door. What they lock, hide and free, which press operates them, their
// sounds, and the claims they give back.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "game/props/CellDoorHandler.h"
#include "game/props/CurtainHandler.h"
#include "game/props/LockerObject.h"
#include "tests/game/GameWorld.h"

namespace {

// Returns a clip of kRate / 4 zero samples. The content never matters, because the tests tell
// sounds apart by the clip name that effects() reads back.
std::shared_ptr<eng::AudioClip> clip(const std::string& name) {
    return std::make_shared<eng::AudioClip>(name, std::vector<float>(size_t(eng::AudioClip::kRate / 4), 0.f));
}

// Builds a half-second clip with one scale track of two keys: all axes start at 1, and x ends at
// scaleX while y and z stay at 1. With scaleX 1 the clip holds the shape still; with 0.25 it ends
// at a quarter of the width.
std::shared_ptr<eng::AnimationClip> animClip(const std::string& name, float scaleX) {
    auto c = std::make_shared<eng::AnimationClip>();
    c->name_ = name;
    c->length = 0.5f;
    eng::AnimTrack t;
    t.property = eng::AnimProperty::Scale;
    eng::AnimKey a, b;
    a.time = 0;
    a.v[0] = a.v[1] = a.v[2] = 1;
    b.time = 0.5f;
    b.v[0] = scaleX;
    b.v[1] = b.v[2] = 1;
    t.keys = {a, b};
    c->tracks.push_back(t);
    return c;
}

// What a container holds: a shelf with one point holding a cup (a spoon nested in it) and a free
// tray holding a plate directly; a loose ball on the floor that may be put on either.
struct Contents {
    // Plain pointers that own nothing and stay null until build() has run, so no other method here
    // may be called before it.
    PlacingObjectData* shelf = nullptr;
    PlacingObjectData* tray = nullptr;
    Interactable* cup = nullptr;
    Interactable* spoon = nullptr;
    Interactable* plate = nullptr;
    Interactable* ball = nullptr;

    // Places the shelf half a unit above `at` and the tray half a unit below it. For at = {2, 0,
    // 0} the cup covers x 1.75 to 2.25 and the plate x 2.2 to 2.6. The ball ignores `at` and
    // starts at x -4, well away from the container.
    void build(gw::World& w, eng::Vec3 at) {
        shelf = w.area("Shelf", at + eng::Vec3{0, 0.5f, 0}, 1.6f, 0.6f, {at + eng::Vec3{0, 0.5f, 0}});
        // The cup becomes a child of the shelf's point, not of the shelf, so the area has to exist
        // with its point before this line. The plate below is a direct child of the tray, which
        // gives the tests both ways an item can lie in an area.
        cup = w.item("Cup", at + eng::Vec3{0, 0.5f, 0}, 0.5f, 0.5f, 3, &shelf->arrayOfPoints[0]->transform());
        cup->ChildOfPAO = true;
        spoon = w.item("Spoon", at + eng::Vec3{0.1f, 0.6f, 0}, 0.2f, 0.2f, 4, &cup->transform());
        tray = w.area("Tray", at + eng::Vec3{0, -0.5f, 0}, 1.6f, 0.6f);
        plate = w.item("Plate", at + eng::Vec3{0.4f, -0.5f, 0}, 0.4f, 0.3f, 3, &tray->transform());
        ball = w.item("Ball", {-4, -1.6f, 0}, 0.5f, 0.5f, 2);
        // The ball is permitted on both areas, so when a drop is refused the cause is the closed
        // container and not a missing permission.
        gw::World::allow(ball, shelf);
        gw::World::allow(ball, tray);
    }
    // Containers are given the colliders of the areas, not the PlacingObjectData itself. A
    // collider whose object is no placing area is reported in the log, as
    // IncompleteSceneIsReportedAndStillPlays checks.
    std::vector<eng::Ref<eng::Collider2D>> areas() const { return {shelf->areaCollider(), tray->areaCollider()}; }
    // locked() and freed() are not opposites: if only some of the three items can be dragged, both
    // are false. Tests therefore expect the one they mean to be true instead of negating the
    // other. The ball counts in neither.
    bool locked() const { return !cup->isAllowToDrag && !spoon->isAllowToDrag && !plate->isAllowToDrag; }
    bool freed() const { return cup->isAllowToDrag && spoon->isAllowToDrag && plate->isAllowToDrag; }
    // True only when both colliders are off, so expecting it to be false proves that at least one
    // area is open, not both.
    bool areasShut() const { return !shelf->areaCollider()->enabled() && !tray->areaCollider()->enabled(); }
};

struct Containers : ::testing::Test {
    gw::World w;
    Contents in;
    eng::AudioSystem* audio = nullptr;
    // Only the floor and the contents are built here. Each test then adds its own container and
    // calls begin() last, so that the container finds its areas and items in place when the world
    // starts.
    void SetUp() override {
        w.ground("Floor", {0, -2.2f, 0}, 30, 0.4f);
        in.build(w, {2, 0, 0});
    }
    // Hides the base call on purpose of one extra step: the audio system is looked up once the
    // world has begun, and effects() dereferences that pointer, so it may be used only after this.
    void begin() {
        w.begin();
        audio = eng::AudioSystem::current();
        ASSERT_NE(audio, nullptr);
    }
    // Names of the effect clips in the order they were played, leaving out other sources. Nothing
    // clears the list between steps, so expected values grow through a test: {"open"} after the
    // first press, {"open", "close"} after the second.
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (auto& p : audio->played())
            if (p.source == "SoundManager/effectSource") out.push_back(p.clip);
        return out;
    }
    // A full press and release at one point. Tests that look at what holds during the press call
    // w.down() and w.up() themselves.
    void tap(eng::Vec3 p) {
        w.down(p);
        w.up();
    }
    // Both flags are static and shared by everything in the scene, so this is true only if no one,
    // container or mover, still holds the camera or the drag lock.
    static bool claimsFree() { return !ItemMover::stop && !CameraController::stop; }
};

// ---------------- lockers ----------------

enum class Kind { Swinging, SpriteSwap, ColliderSwap };

struct LockerCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores, as GoogleTest demands.
    const char* name;
    Kind kind;
};

struct LockerFixture : Containers {
    LockerObject* locker = nullptr;
    eng::GameObject* closedLook = nullptr;
    eng::GameObject* openLook = nullptr;
    // Where a press operates it when closed and when open, and a spot that never does.
    eng::Vec3 closedSpot{2, 0, 0}, openSpot{2, 0, 0}, elsewhere{-2, 1.5f, 0};

    // Must run before begin(). A swinging door is a single 2 x 2 box on the locker itself. The
    // swap kinds get two 2 x 1 pictures that do not overlap: closed over y -0.5 to 0.5, open over
    // y 1.1 to 2.1. A press at one of the two spots therefore shows which picture is live.
    LockerObject* makeLocker(Kind kind, bool independent = true, bool hide = false) {
        gw::spawn("Locker", nullptr, [&](eng::GameObject& g) {
            g.transform().setPosition({2, 0, 0});
            locker = g.addComponent<LockerObject>();
            locker->arrayOfAreaUnderConsidration = in.areas();
            locker->isWorkingIndependently = independent;
            locker->isToHideAlsoWhenClosed = hide;
            locker->openingSound = clip("open");
            locker->closingSound = clip("close");
            if (kind == Kind::Swinging) {
                locker->isAngleBased = true;
                locker->rotationAngleY = 80;
                gw::addBox(g, 2, 2);
                // A swinging door has no pictures to swap, and its one shape serves both states,
                // so openSpot keeps its default, equal to closedSpot.
                return;
            }
            locker->isAngleBased = false;
            locker->isColliderBased = kind == Kind::ColliderSwap;
            // The lid: a closed picture over the contents, an open one standing above them.
            auto closed = eng::GameObject::createDetached("Closed");
            closed->transform().setLocalPosition({0, 0, 0});
            auto open = eng::GameObject::createDetached("Open");
            open->transform().setLocalPosition({0, 1.6f, 0});
            // The parts are completed while this function still owns them. After the std::move
            // calls below, `closed` and `open` are empty, and only the raw pointers returned by
            // adoptChild() may be used.
            for (auto* part : {closed.get(), open.get()}) {
                gw::addSprite(*part, 2, 1, 6);
                if (kind == Kind::ColliderSwap) gw::addBox(*part, 2, 1);
            }
            closedLook = g.adoptChild(std::move(closed));
            openLook = g.adoptChild(std::move(open));
            locker->CloseStateImage = closedLook;
            locker->OpenStateImage = {openLook};
        });
        if (kind != Kind::Swinging) openSpot = {2, 1.6f, 0};
        return locker;
    }
};

struct Lockers : LockerFixture, ::testing::WithParamInterface<LockerCase> {};
struct Locker : LockerFixture {};

TEST_P(Lockers, StartClosedSilentlyThenOpenAndCloseOnTheirOwnShapeWithTheirSounds) {
    Kind kind = GetParam().kind;
    makeLocker(kind);
    begin();
    // Lets a whole turn of a swinging door go by. A press during a turn does not change its state,
    // so tapping too early would test the wrong thing. The swap kinds need no such wait but share
    // the timing.
    w.seconds(1.1f);
    EXPECT_EQ(locker->CurrentState(), lockerState::close);
    EXPECT_TRUE(in.locked());
    EXPECT_TRUE(in.areasShut());
    EXPECT_TRUE(effects().empty());  // the first closing is silent

    tap(elsewhere);
    // For a swinging door openSpot is {2, 0, 0}, which would open it, so {2, 1.6, 0} is tapped
    // instead, above its box that ends at y 1. That is also the openSpot of the swap kinds, so
    // every variant is tapped at the same place.
    tap(openSpot == closedSpot ? eng::Vec3{2, 1.6f, 0} : openSpot);  // the open picture is not there yet
    EXPECT_EQ(locker->CurrentState(), lockerState::close);

    // The state and the sound change with the press itself; the freeing of the contents comes
    // later. The checks before and after the wait pin down that order.
    tap(closedSpot);
    EXPECT_EQ(locker->CurrentState(), lockerState::open);
    EXPECT_EQ(effects(), (std::vector<std::string>{"open"}));
    EXPECT_TRUE(in.locked());  // freed only once the look has changed
    w.seconds(1.1f);
    EXPECT_TRUE(in.freed());
    EXPECT_FALSE(in.areasShut());
    if (kind == Kind::Swinging) {
        EXPECT_NEAR(locker->transform().localEulerAngles().y, 80, 0.5f);
    } else {
        EXPECT_FALSE(closedLook->activeSelf());
        EXPECT_TRUE(openLook->activeSelf());
        // The point {2, 0, 0} also lies between the cup and the plate, so the tap cannot pick up
        // an item and hide a wrong reaction of the locker.
        tap(closedSpot);  // the closed picture is hidden now: not a shape of the open locker
        EXPECT_EQ(locker->CurrentState(), lockerState::open);
    }

    tap(openSpot);
    EXPECT_EQ(locker->CurrentState(), lockerState::close);
    EXPECT_TRUE(in.locked());  // locked at once, before any movement
    EXPECT_TRUE(in.areasShut());
    EXPECT_EQ(effects(), (std::vector<std::string>{"open", "close"}));
    w.seconds(1.1f);
    if (kind == Kind::Swinging) {
        EXPECT_NEAR(locker->transform().localEulerAngles().y, 0, 0.5f);
    }
    EXPECT_TRUE(claimsFree());
}

TEST_P(Lockers, WhileClosedNothingCanBePutInNorTakenOutAndAPressOnTheLidOpensIt) {
    makeLocker(GetParam().kind);
    begin();
    w.seconds(1.1f);
    // The ball is dropped where it would be accepted if the locker were open; the last step of
    // this test repeats the drop with the door open to prove it.
    w.drag({-4, -1.6f, 0}, in.tray->transform().position(), 0.8f);
    EXPECT_NE(in.ball->transform().parent(), &in.tray->transform());  // fell to the floor instead

    // The plate lies behind the closed door or lid: the press opens the locker and takes nothing.
    w.down(in.plate->transform().position());
    EXPECT_FALSE(ItemMover::selectedItem);
    EXPECT_EQ(locker->CurrentState(), lockerState::open);
    w.up();
    w.seconds(1.1f);
    // The ball is gripped wherever it came to rest after the refused drop. The target is shifted
    // 0.4 to the left, to x 1.6, so that the ball lands clear of the plate at x 2.4.
    w.drag(in.ball->transform().position(), in.tray->transform().position() + eng::Vec3{-0.4f, 0, 0}, 0.8f);
    EXPECT_EQ(in.ball->transform().parent(), &in.tray->transform());
}

TEST_P(Lockers, PressesAreIgnoredWhileAnItemIsCarriedOrAPopupHoldsTheScreen) {
    makeLocker(GetParam().kind);
    begin();
    w.seconds(1.1f);
    // The claim stands in for an open popup. It has to be released before the second half, or the
    // popup and not the carried item would be what blocks the press.
    Claim popup = Claim::take(ClaimKind::UI);
    tap(closedSpot);
    EXPECT_EQ(locker->CurrentState(), lockerState::close);
    popup.release();

    // Carrying is simulated by setting the mover's static pointer directly. It is set back to null
    // before w.up(), so that the release finds nothing to drop and no later test inherits a
    // carried item.
    ItemMover::selectedItem = &in.ball->gameObject();
    w.down(closedSpot);
    EXPECT_EQ(locker->CurrentState(), lockerState::close);
    ItemMover::selectedItem = nullptr;
    w.up();
}

TEST_P(Lockers, ClaimsLastAsLongAsThePressAndAreGivenBackWhenTheLockerGoesAway) {
    Kind kind = GetParam().kind;
    makeLocker(kind);
    begin();
    w.seconds(1.1f);
    w.down(closedSpot);
    EXPECT_TRUE(CameraController::stop);
    EXPECT_EQ(ItemMover::stop, kind != Kind::Swinging);  // the swinging door leaves the drag lock alone
    w.up();
    EXPECT_TRUE(claimsFree());
    w.seconds(1.1f);

    w.down(openSpot);
    EXPECT_TRUE(CameraController::stop);
    // Switching the object off in the middle of a press means it gets no release of its own. Both
    // claims must come back at that moment, otherwise the camera and all dragging would stay
    // blocked. The late w.up() just ends the touch.
    locker->gameObject().setActive(false);  // the press never ends for it
    EXPECT_TRUE(claimsFree());
    w.up();
}

// Runs each TEST_P of Lockers once per kind, with names such as Variants/Lockers.<test>/Swinging.
// A new kind needs an entry here and a branch in makeLocker().
INSTANTIATE_TEST_SUITE_P(Variants, Lockers,
                         ::testing::Values(LockerCase{"Swinging", Kind::Swinging},
                                           LockerCase{"SpriteSwap", Kind::SpriteSwap},
                                           LockerCase{"ColliderSwap", Kind::ColliderSwap}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Locker, SwingingDoorPressedTwiceWithinItsTurnTurnsOnceButStillHoldsTheCamera) {
    makeLocker(Kind::Swinging);
    begin();
    w.seconds(1.1f);
    tap(closedSpot);
    w.seconds(0.3f);
    // This press comes 0.3 s into the turn. It claims the camera like any other press but starts
    // no movement: had it counted, the state would be close and a "close" sound would follow.
    w.down(closedSpot);
    EXPECT_TRUE(CameraController::stop);
    EXPECT_TRUE(locker->busy());
    EXPECT_EQ(locker->CurrentState(), lockerState::open);
    w.up();
    // Together with the 0.3 s above this makes 1.1 s since the opening press, by which time the
    // turn is over and the contents are free.
    w.seconds(0.8f);
    EXPECT_FALSE(locker->busy());
    EXPECT_EQ(locker->CurrentState(), lockerState::open);
    EXPECT_TRUE(in.freed());
    EXPECT_EQ(effects(), (std::vector<std::string>{"open"}));
}

TEST_F(Locker, PictureSwapFreesItsContentsATenthOfASecondAfterOpening) {
    makeLocker(Kind::SpriteSwap);
    begin();
    w.down(closedSpot);
    w.up();
    // No time is let pass between the two presses, so this one falls before the freeing. The plate
    // lies below the open picture, which is why neither this press nor the later one closes the
    // locker.
    w.down(in.plate->transform().position());  // within the tenth: not picked up
    EXPECT_FALSE(ItemMover::selectedItem);
    w.up();
    w.seconds(0.2f);
    EXPECT_TRUE(in.freed());
    w.down(in.plate->transform().position());
    EXPECT_EQ(ItemMover::selectedItem.get(), &in.plate->gameObject());
    w.up();
}

TEST_F(Locker, ClosedAtOnceAfterOpeningTheContentsStayLocked) {
    // Closing before the opening has freed the contents cancels that freeing, for presses and for
    // a driver alike.
    makeLocker(Kind::SpriteSwap);
    begin();
    tap(closedSpot);
    tap(openSpot);
    // Five times the tenth of a second after which an opening frees its contents, so a freeing
    // that had survived the closing would show here.
    w.seconds(0.5f);
    EXPECT_EQ(locker->CurrentState(), lockerState::close);
    EXPECT_TRUE(in.locked());

    // The setter is called twice with no frame in between, the tightest case: the freeing
    // scheduled by the first call must be cancelled by the second before it has had any chance to
    // run.
    locker->CurrentState(lockerState::open);
    locker->CurrentState(lockerState::close);
    w.seconds(0.5f);
    EXPECT_TRUE(in.locked());
}

TEST_F(Locker, DriverClosingASwingingDoorMidTurnKeepsItLockedAndClosed) {
    makeLocker(Kind::Swinging, false);
    begin();
    w.seconds(1.1f);
    locker->CurrentState(lockerState::open);
    w.seconds(0.5f);
    // A press is ignored during a turn, but the driver's setter is obeyed. The closing must
    // replace the unfinished opening entirely: the door ends at 0 degrees, and the opening's later
    // freeing of the contents never happens.
    locker->CurrentState(lockerState::close);
    w.seconds(1.2f);
    EXPECT_TRUE(in.locked());
    EXPECT_NEAR(locker->transform().localEulerAngles().y, 0, 0.5f);
    EXPECT_FALSE(locker->busy());
}

TEST_F(Locker, NotIndependentItIgnoresPressesAndFollowsItsDriverReplayingEvenTheSameState) {
    makeLocker(Kind::SpriteSwap, false);
    begin();
    tap(closedSpot);
    EXPECT_EQ(locker->CurrentState(), lockerState::close);
    EXPECT_TRUE(claimsFree());

    locker->CurrentState(lockerState::open);
    w.seconds(0.2f);
    EXPECT_TRUE(in.freed());
    EXPECT_TRUE(openLook->activeSelf());
    // The setter does not compare the new state with the current one. Two calls each way therefore
    // give four sounds, and a driver that wants silence must not repeat a state.
    locker->CurrentState(lockerState::open);  // the same state again: the transition and its sound replay
    locker->CurrentState(lockerState::close);
    locker->CurrentState(lockerState::close);
    EXPECT_EQ(effects(), (std::vector<std::string>{"open", "open", "close", "close"}));
    EXPECT_TRUE(in.locked());
    EXPECT_TRUE(closedLook->activeSelf());
}

TEST_F(Locker, HidingLockerHidesItsAreasWithTheirItemsAndShowsThemAgainFreed) {
    makeLocker(Kind::ColliderSwap, true, true);
    begin();
    EXPECT_FALSE(in.shelf->gameObject().activeSelf());
    EXPECT_FALSE(in.tray->gameObject().activeSelf());
    // The spoon is never switched off itself; it disappears with its parents, the cup and the
    // shelf. So it is asked for activeInHierarchy, while the areas are asked for activeSelf.
    EXPECT_FALSE(in.spoon->gameObject().activeInHierarchy());
    tap(closedSpot);
    w.seconds(0.2f);
    EXPECT_TRUE(in.shelf->gameObject().activeSelf());
    EXPECT_TRUE(in.tray->gameObject().activeSelf());
    EXPECT_TRUE(in.freed());  // the nested spoon too, though it was hidden when the freeing began
    EXPECT_FALSE(in.areasShut());
}

TEST_F(Locker, OverlappingOpenPicturesCloseTheLockerOnceAPress) {
    makeLocker(Kind::SpriteSwap);
    // The second picture is centred at x 2.5 and covers x 1.5 to 3.5; the first covers 1 to 3.
    // They share x 1.5 to 3. It is added to the list before begin(), so the locker starts with
    // both.
    gw::spawn("Open2", &locker->transform(), [&](eng::GameObject& g) {
        g.transform().setLocalPosition({0.5f, 1.6f, 0});
        gw::addSprite(g, 2, 1, 6);
    });
    locker->OpenStateImage.emplace_back(&locker->transform().find("Open2")->gameObject());
    begin();
    w.seconds(0.2f);
    tap(closedSpot);
    w.seconds(0.2f);
    // If each picture under the press acted by itself, the locker would close and open again, and
    // the sounds would read open, close, open.
    tap({2.5f, 1.6f, 0});  // inside both open pictures
    EXPECT_EQ(locker->CurrentState(), lockerState::close);
    EXPECT_EQ(effects(), (std::vector<std::string>{"open", "close"}));
}

TEST_F(Locker, ItemResetIntoASpotOfAClosedLockerStaysUndraggable) {
    makeLocker(Kind::SpriteSwap);
    eng::GameObject* point = &in.shelf->arrayOfPoints[0]->gameObject();
    // The guard sits on the cup's home point and knows the locker, so that an item coming home
    // takes on the state the locker has at that moment.
    auto* guard = point->addComponent<ForHandlingLockerOnReset>();
    guard->myLocker = locker;
    begin();
    tap(closedSpot);
    w.seconds(0.2f);
    const eng::Vec3 cupGrip{1.85f, 0.4f, 0};  // clear of the spoon in it
    w.drag(cupGrip, {-4, -1.6f, 0}, 0.8f);  // out onto the floor
    ASSERT_NE(in.cup->transform().parent(), &point->transform());
    // The locker closes while the cup lies outside on the floor, so the check below is about the
    // cup's return and not about an item that was inside at the closing.
    tap(openSpot);
    w.frames(2);

    in.cup->ResetMe();  // home again, into the closed locker
    w.frames(1);
    EXPECT_EQ(in.cup->transform().parent(), &point->transform());
    EXPECT_FALSE(in.cup->isAllowToDrag);

    // And draggable when the locker is open at the moment it comes back.
    tap(closedSpot);
    w.seconds(0.2f);
    w.drag(cupGrip, {-4, -1.6f, 0}, 0.8f);
    in.cup->ResetMe();
    w.frames(1);
    EXPECT_TRUE(in.cup->isAllowToDrag);
}

TEST_F(Locker, IncompleteSceneIsReportedAndStillPlays) {
    gw::spawn("Broken", nullptr, [&](eng::GameObject& g) {
        locker = g.addComponent<LockerObject>();
        locker->isAngleBased = false;
        // The area is a bare box without PlacingObjectData, and no pictures are set. Both gaps
        // must end up in the log, and the locker must go on running without them.
        locker->arrayOfAreaUnderConsidration = {eng::Ref<eng::Collider2D>(gw::addBox(*eng::GameObject::create("Plain"), 1, 1))};
    });
    begin();
    EXPECT_TRUE(eng::Log::contains("LockerObject on \"Broken\": CloseStateImage is missing"));
    EXPECT_TRUE(eng::Log::contains("is not a placing area"));
    // With no closed picture there is no shape to press, so the locker stays closed.
    tap({0, 0, 0});
    EXPECT_EQ(locker->CurrentState(), lockerState::close);
}

// ---------------- curtain ----------------

struct Curtains : Containers {
    CurtainHandler* curtain = nullptr;
    eng::GameObject* cloth = nullptr;

    // sceneScale is the scale the cloth has before the world starts, which the curtain takes as
    // its open size. The cloth is 2 x 2 at x 2, so at scale 1 it covers x 1 to 3. The same clip
    // objects go to the animator and to the handler, so currentState() can be compared by clip
    // name.
    void makeCurtain(eng::Vec3 sceneScale = {1, 1, 1}) {
        gw::spawn("Theatre", nullptr, [&](eng::GameObject& g) {
            auto part = eng::GameObject::createDetached("Cloth");
            part->transform().setLocalPosition({2, 0, 0});
            part->transform().setLocalScale(sceneScale);
            gw::addSprite(*part, 2, 2, 8);
            auto* anim = part->addComponent<eng::Animator>();
            auto ctl = std::make_shared<eng::AnimatorController>();
            ctl->clips = {animClip("CurtainClose", 1), animClip("CurtainOpen", 0.25f)};
            anim->runtimeAnimatorController = ctl;
            cloth = g.adoptChild(std::move(part));
            curtain = g.addComponent<CurtainHandler>();
            curtain->CurtainObject = cloth;
            curtain->arrayOfAreaUnderConsidration = in.areas();
            curtain->OpenClip = ctl->clips[1];
            curtain->CloseClip = ctl->clips[0];
            curtain->openingSound = clip("open");
            curtain->closingSound = clip("close");
        });
    }
};

TEST_F(Curtains, OpensAndClosesOnItsShapeLockingOnlyWhatLiesDirectlyInItsAreas) {
    makeCurtain();
    begin();
    EXPECT_EQ(curtain->CurrentState(), curtainState::close);
    EXPECT_FALSE(in.cup->isAllowToDrag);
    EXPECT_FALSE(in.plate->isAllowToDrag);
    EXPECT_TRUE(in.spoon->isAllowToDrag);  // nested items are not the curtain's business
    EXPECT_TRUE(in.areasShut());
    EXPECT_TRUE(effects().empty());

    tap({-2, 1.5f, 0});
    EXPECT_EQ(curtain->CurrentState(), curtainState::close);
    // x 1.3 lies inside the cloth but left of the cup and the plate. It works for the closing
    // press too: at scene scale 1 the open shape is measured as x 1 to 3, however narrow the
    // opening clip has drawn the cloth by then.
    w.down({1.3f, 0, 0});
    EXPECT_TRUE(ItemMover::stop);
    EXPECT_TRUE(CameraController::stop);
    w.up();
    EXPECT_TRUE(claimsFree());
    EXPECT_EQ(curtain->CurrentState(), curtainState::open);
    EXPECT_EQ(cloth->getComponent<eng::Animator>()->currentState(), "CurtainOpen");
    w.seconds(0.2f);
    EXPECT_TRUE(in.cup->isAllowToDrag);
    EXPECT_TRUE(in.plate->isAllowToDrag);
    EXPECT_FALSE(in.areasShut());

    tap({1.3f, 0, 0});
    EXPECT_EQ(curtain->CurrentState(), curtainState::close);
    EXPECT_EQ(cloth->getComponent<eng::Animator>()->currentState(), "CurtainClose");
    EXPECT_FALSE(in.cup->isAllowToDrag);
    EXPECT_EQ(effects(), (std::vector<std::string>{"open", "close"}));
}

TEST_F(Curtains, PressedWhileOpeningItClosesAtOnceAndItsItemsStayLocked) {
    makeCurtain();
    begin();
    tap({1.3f, 0, 0});
    // A curtain has no turn to wait for: unlike a swinging door it obeys a press in the middle of
    // its opening, and the pending freeing must be dropped.
    tap({1.3f, 0, 0});  // within the first tenth of a second
    w.seconds(0.5f);
    EXPECT_EQ(curtain->CurrentState(), curtainState::close);
    EXPECT_FALSE(in.cup->isAllowToDrag);

    tap({1.3f, 0, 0});
    w.seconds(0.2f);  // freed 0.1 s into the opening
    EXPECT_TRUE(in.cup->isAllowToDrag);
    // This closing comes after the freeing has run, so there is nothing left to cancel and the
    // items have to be locked again by the press itself.
    tap({1.3f, 0, 0});
    EXPECT_FALSE(in.cup->isAllowToDrag);
}

TEST_F(Curtains, ScaledInTheSceneItIsMeasuredOpenAtThatScaleAndClosedAtScaleOne) {
    makeCurtain({0.5f, 1, 1});
    begin();
    // The curtain starts closed, so the scene scale of 0.5 has already been replaced by 1 and
    // lives on only in the open shape.
    EXPECT_EQ(cloth->transform().localScale(), (eng::Vec3{1, 1, 1}));
    EXPECT_NEAR(curtain->openShape().size().x, 1.f, 1e-3f);
    EXPECT_NEAR(curtain->closedShape().size().x, 2.f, 1e-3f);
    // The closed shape is 2 wide and covers x 1 to 3; the open one is 2 x 0.5 = 1 wide and covers
    // 1.5 to 2.5. So x 2.8 hits the first and misses the second.
    tap({2.8f, 0, 0});  // inside the closed shape only
    EXPECT_EQ(curtain->CurrentState(), curtainState::open);
    // Outlasts the half-second opening clip, so the next tap meets a curtain at rest.
    w.seconds(0.6f);
    tap({2.8f, 0, 0});  // outside the narrower open shape
    EXPECT_EQ(curtain->CurrentState(), curtainState::open);
}

// ---------------- cell door ----------------

struct Cells : Containers {
    CellDoorHandler* cell = nullptr;
    eng::GameObject* gate = nullptr;
    eng::GameObject* green = nullptr;
    eng::GameObject* red = nullptr;

    // With the cell at x 2, the open shape covers x 0.2 to 1.0 and the closed one 3.1 to 3.9, so
    // 0.6 and 3.5 are the spots the tests press. The gate is placed to match startOpen, so
    // position and isOpen agree from the start.
    void makeCell(bool startOpen) {
        gw::spawn("Cell", nullptr, [&](eng::GameObject& g) {
            g.transform().setPosition({2, 0, 0});
            auto part = [&](const char* name, eng::Vec3 local, float wd, float h) {
                auto o = eng::GameObject::createDetached(name);
                o->transform().setLocalPosition(local);
                // A width of 0 means a part without a collider: the gate and the lamps are looked
                // at but can never be pressed.
                if (wd > 0) gw::addBox(*o, wd, h);
                return g.adoptChild(std::move(o));
            };
            eng::GameObject* openShape = part("OpenShape", {-1.4f, 0, 0}, 0.8f, 2);
            eng::GameObject* closedShape = part("ClosedShape", {1.5f, 0, 0}, 0.8f, 2);
            gate = part("Gate", {startOpen ? CellDoorHandler::kOpenX : CellDoorHandler::kClosedX, 0, 0}, 0, 0);
            green = part("Green", {0, 1.5f, 0}, 0, 0);
            red = part("Red", {0.5f, 1.5f, 0}, 0, 0);
            cell = g.addComponent<CellDoorHandler>();
            cell->OpenState = openShape->getComponent<eng::Collider2D>();
            cell->CloseState = closedShape->getComponent<eng::Collider2D>();
            cell->AreaToEffect = in.areas();
            cell->Gate = gate;
            cell->GreenLight = green;
            cell->Redight = red;
            cell->isOpen = startOpen;
            cell->OpenSound = clip("open");
            cell->CloseSound = clip("close");
        });
    }
};

TEST_F(Cells, ClosedCellOpensOnItsClosedShapeLampsChangingOnlyWhenTheGateHasSlid) {
    makeCell(false);
    begin();
    w.seconds(0.6f);
    EXPECT_TRUE(effects().empty());  // starting closed is silent
    EXPECT_TRUE(red->activeSelf());
    EXPECT_FALSE(green->activeSelf());
    EXPECT_FALSE(in.cup->isAllowToDrag);
    EXPECT_TRUE(in.plate->isAllowToDrag);  // items of a point-less area stay free...
    EXPECT_TRUE(in.areasShut());           // ...but their area takes nothing

    tap({0.6f, 0, 0});  // where the open shape would be: hidden while closed
    EXPECT_FALSE(cell->busy());
    w.down({3.5f, 0, 0});
    EXPECT_TRUE(ItemMover::stop && CameraController::stop);
    w.up();
    EXPECT_TRUE(claimsFree());
    EXPECT_TRUE(cell->busy());
    EXPECT_FALSE(red->activeSelf());
    EXPECT_FALSE(green->activeSelf());  // both off while the gate slides
    tap({0.6f, 0, 0});                  // ignored while busy
    // The slide is over within this half second. Had the tap during the slide counted, the cell
    // would now be on its way back and the green lamp would be off.
    w.seconds(0.5f);
    EXPECT_FALSE(cell->busy());
    EXPECT_TRUE(green->activeSelf());
    EXPECT_NEAR(gate->transform().localPosition().x, CellDoorHandler::kOpenX, 1e-3f);
    EXPECT_TRUE(in.cup->isAllowToDrag);
    EXPECT_FALSE(in.areasShut());

    tap({0.6f, 0, 0});
    EXPECT_FALSE(in.cup->isAllowToDrag);  // locked as the slide begins
    EXPECT_FALSE(red->activeSelf());
    w.seconds(0.6f);
    EXPECT_TRUE(red->activeSelf());
    EXPECT_EQ(effects(), (std::vector<std::string>{"open", "close"}));
}

TEST_F(Cells, OpenAtTheStartItPlaysItsOpeningSoundAndClosesSilentlyTheFirstTime) {
    makeCell(true);
    begin();
    w.seconds(0.6f);
    EXPECT_EQ(effects(), (std::vector<std::string>{"open"}));
    EXPECT_TRUE(green->activeSelf());
    // It is the first closing that is silent, whenever it happens. A cell that starts closed uses
    // it up at the start, so its later closing is heard; this one uses it up on this tap, and the
    // list of sounds does not grow.
    tap({0.6f, 0, 0});
    w.seconds(0.6f);
    EXPECT_EQ(effects(), (std::vector<std::string>{"open"}));
    EXPECT_TRUE(red->activeSelf());
}

TEST_F(Cells, OverlappingShapesMakeOneMoveAPressAndAReleaseWhileCarryingKeepsTheMoversLock) {
    makeCell(true);
    // Both shapes are now centred at world x 0.6. Closing hides one and shows the other at the
    // same spot, so a press handled once per shape would close the cell and open it again.
    cell->CloseState->transform().setLocalPosition({-1.4f, 0, 0});  // right on top of the open shape
    begin();
    w.seconds(0.6f);
    tap({0.6f, 0, 0});
    w.seconds(0.6f);
    EXPECT_TRUE(red->activeSelf());  // closed, not closed and reopened

    w.down({-4, -1.6f, 0});
    ASSERT_EQ(ItemMover::selectedItem.get(), &in.ball->gameObject());
    // The touch is ended directly and just one frame is run, to look at the lock right after the
    // release, while the mover still holds it. The cell sees this release as well but took no
    // claim for this press, so it must not clear the flag.
    eng::Input::touchUp(0);
    w.frames(1);
    EXPECT_TRUE(ItemMover::stop);  // the cell gives back only what it took
    // Leaves time for the released ball to come to rest before the world is torn down.
    w.seconds(0.8f);
}

}  // namespace
