// Small tappable props: the switcher (objects or effects, looping or one-shot sound), the state
// changer (sprites or animator states) and the dispenser (finite or infinite pool, dropped at its
// spawn point or handed to the mover under the finger).
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/Settings.h"
#include "game/props/ObjectGenerator.h"
#include "game/props/StateChangerObject.h"
#include "game/props/SwitcherObject.h"
#include "tests/game/GameWorld.h"

namespace {

// The samples are all zero: the tests tell clips apart by name in the audio system's log, so a new
// clip needs a name of its own.
std::shared_ptr<eng::AudioClip> clip(const std::string& name) {
    return std::make_shared<eng::AudioClip>(name, std::vector<float>(size_t(eng::AudioClip::kRate / 4), 0.f));
}

// Shared base of the three fixtures. The ground is laid in SetUp, each test then builds its props,
// and begin() starts the world; `audio` stays null until then, so playedOn() may only be used
// after begin().
struct Tappables : ::testing::Test {
    gw::World w;
    eng::AudioSystem* audio = nullptr;
    eng::GameObject* floor = nullptr;
    // Items dropped in the dispenser tests are expected to rest at this ground's own y, -2.2;
    // moving it means changing those checks too.
    void SetUp() override { floor = w.ground("Floor", {0, -2.2f, 0}, 30, 0.4f); }
    // Settings are shared by the whole process, so a stored "Music" value would otherwise leak
    // into the next test.
    void TearDown() override { eng::Settings::shared().deleteKey("Music"); }
    void begin() {
        w.begin();
        audio = eng::AudioSystem::current();
        ASSERT_NE(audio, nullptr);
    }
    // Clips started or one-shot on the source of the object at `path`, in order.
    std::vector<std::string> playedOn(const std::string& path) const {
        std::vector<std::string> out;
        // The log covers every source, so it is narrowed by object path. A looping sound is looked
        // up on the prop itself ("Lamp", "Light"), a one-shot of the state changer or dispenser on
        // "SoundManager/effectSource".
        for (auto& p : audio->played())
            if (p.source == path) out.push_back(p.clip);
        return out;
    }
    // Adds no wait after the release. Where a drop or the mover's late settling matters, the test
    // lets time pass itself.
    void tap(eng::Vec3 p) {
        w.down(p);
        w.up();
    }
};

// ---------------- switcher ----------------

struct Switchers : Tappables {
    SwitcherObject* sw = nullptr;
    eng::GameObject* light = nullptr;
    eng::GameObject* dark = nullptr;
    eng::ParticleSystem* sparks = nullptr;
    const eng::Vec3 on{3, 1, 0};

    // `light` starts hidden and `dark` shown, so a single toggle must flip both in opposite
    // directions. `looped` sets the effect's looping as well as the switch's own flag, which keeps
    // the two in agreement.
    SwitcherObject* makeSwitch(bool particles, bool looped) {
        light = eng::GameObject::create("Light");
        light->setActive(false);
        dark = eng::GameObject::create("Dark");
        auto* fx = eng::GameObject::create("Sparks");
        sparks = fx->addComponent<eng::ParticleSystem>();
        // Without this the effect could start by itself, and isEmitting() would no longer show
        // that the switch started it.
        sparks->playOnAwake = false;
        // The one-shot effect test measures its waits against this half second.
        sparks->duration = 0.5f;
        sparks->looping = looped;
        gw::spawn("Lamp", nullptr, [&](eng::GameObject& g) {
            g.transform().setPosition(on);
            gw::addBox(g, 1, 1);
            sw = g.addComponent<SwitcherObject>();
            sw->isParticleSystemBased = particles;
            sw->isParticleLoopBased = looped;
            sw->arrayOfToTurnOn = {light, dark};
            sw->arrayOfParticleSystems = {sparks};
            sw->tappingSound = clip("hum");
        });
        return sw;
    }
    // Read it after begin(); the first switcher test asserts there that the switch has its source.
    eng::AudioSource* source() const { return sw->audioSourceObject.get(); }
};

TEST_F(Switchers, LoopedObjectSwitchTogglesItsObjectsAndItsLoopOnItsOwnQuietSource) {
    makeSwitch(false, true);
    begin();
    ASSERT_NE(source(), nullptr);
    EXPECT_TRUE(source()->loop);
    EXPECT_NEAR(source()->volume(), 0.3f, 1e-6f);
    EXPECT_TRUE(sw->getComponent<eng::BoxCollider2D>()->isTrigger);

    // The switch's box is 1 wide around x = 3, so a touch at x = -2 is well clear of it.
    tap({-2, 1, 0});  // off the switch
    EXPECT_FALSE(sw->isOn());

    // Press and release are kept apart here because the switch acts on the press: it is already on
    // while the finger is down. The camera's pan lock lasts just as long as the finger does.
    w.down(on);
    EXPECT_TRUE(CameraController::stop);
    EXPECT_TRUE(sw->isOn());
    EXPECT_TRUE(light->activeSelf());
    EXPECT_FALSE(dark->activeSelf());
    EXPECT_TRUE(source()->isPlaying());
    w.up();
    EXPECT_FALSE(CameraController::stop);

    tap(on);
    EXPECT_FALSE(sw->isOn());
    EXPECT_FALSE(light->activeSelf());
    EXPECT_TRUE(dark->activeSelf());
    EXPECT_FALSE(source()->isPlaying());
    // Turning off also takes the clip off the source. The log below holds a single "hum" for two
    // taps, so switching off plays nothing.
    EXPECT_EQ(source()->clip, nullptr);
    EXPECT_EQ(playedOn("Lamp"), (std::vector<std::string>{"hum"}));
}

TEST_F(Switchers, OneShotObjectSwitchIsSilentWhenMusicIsTurnedOff) {
    struct Case {
        int music;  // -1: never stored
        size_t clicks;
    };
    // A setting that was never stored counts as music on: -1 and 1 both give two clicks for two
    // taps, 0 gives none.
    for (Case c : {Case{-1, 2}, Case{1, 2}, Case{0, 0}}) {
        SCOPED_TRACE(c.music);
        if (c.music < 0)
            eng::Settings::shared().deleteKey("Music");
        else
            eng::Settings::shared().setInt("Music", c.music);
        // The switch is built in the first pass only. The later passes change the setting under a
        // running switch, so it must take notice of the new value without being rebuilt.
        if (!sw) {
            makeSwitch(false, false);
            begin();
        }
        // The log keeps growing across passes; uncleared, the second case would count 4 clicks
        // instead of 2.
        audio->clearPlayed();
        tap(on);
        tap(on);
        EXPECT_EQ(playedOn("Lamp").size(), c.clicks);
        EXPECT_FALSE(sw->isOn());  // two taps: back off
    }
}

TEST_F(Switchers, PressesAreIgnoredWhileAnItemIsCarriedOrAPopupHoldsTheScreen) {
    makeSwitch(false, true);
    Interactable* ball = w.item("Ball", {-3, -1.6f, 0});
    begin();
    w.down(ball->transform().position());
    ASSERT_EQ(ItemMover::selectedItem.get(), &ball->gameObject());
    // Called directly because the one finger is already holding the ball, so no second press can
    // be made through the world.
    sw->Tapped(on);
    EXPECT_FALSE(sw->isOn());
    w.up();
    // Lets the ball drop and the mover settle first, so that in the next part only the popup's
    // claim can be what blocks the tap.
    w.seconds(0.8f);

    Claim popup = Claim::take(ClaimKind::UI);
    tap(on);
    EXPECT_FALSE(sw->isOn());
    EXPECT_FALSE(CameraController::stop);
}

TEST_F(Switchers, LoopedEffectSwitchRunsItsEffectsUntilTheNextTap) {
    makeSwitch(true, true);
    begin();
    tap(on);
    EXPECT_TRUE(sw->isOn());
    EXPECT_TRUE(sparks->isEmitting());
    EXPECT_TRUE(source()->isPlaying());
    EXPECT_FALSE(light->activeSelf());  // objects are not the effect switch's business
    // Twice the effect's 0.5 s length: a sound tied to one run of the effect would have ended by
    // now.
    w.seconds(1.f);
    EXPECT_TRUE(source()->isPlaying());
    tap(on);
    EXPECT_FALSE(sw->isOn());
    EXPECT_FALSE(sparks->isEmitting());
    EXPECT_FALSE(source()->isPlaying());
}

TEST_F(Switchers, OneShotEffectSwitchReplaysOnEveryTapAndStopsItsSoundAfterTheEffect) {
    makeSwitch(true, false);
    begin();
    tap(on);
    EXPECT_FALSE(sw->isOn());  // it never counts as on
    EXPECT_TRUE(source()->isPlaying());
    // Timeline: the first tap at 0 s would end the sound at 0.5 s, the second at 0.3 s moves the
    // end to 0.8 s. The check at 0.6 s fails if the first tap's stop is still pending, the one at
    // 0.9 s if the second tap set none.
    w.seconds(0.3f);
    tap(on);  // replays; the sound now ends one effect's length after this tap
    w.seconds(0.3f);
    EXPECT_TRUE(source()->isPlaying());
    w.seconds(0.3f);
    EXPECT_FALSE(source()->isPlaying());
    EXPECT_EQ(playedOn("Lamp"), (std::vector<std::string>{"hum", "hum"}));
}

TEST_F(Switchers, ReEnabledOnSwitchRestartsItsLoopAndEffectsAnOffOrUntappedOneStaysSilent) {
    makeSwitch(true, true);
    begin();
    // Switched by another prop only: re-enabling leaves it as it is.
    sw->CustomCallFromOthers();
    EXPECT_TRUE(sw->isOn());
    sw->gameObject().setActive(false);
    // The effect lives on an object of its own, which hiding the lamp does not deactivate. Stopped
    // by hand, it can only emit again if re-enabling the switch restarts it.
    sparks->stop();
    sw->gameObject().setActive(true);
    EXPECT_FALSE(sparks->isEmitting());
    // A second outside call toggles the switch back off, so the tap that follows turns it on and
    // not off.
    sw->CustomCallFromOthers();
    EXPECT_FALSE(sw->isOn());

    tap(on);
    sw->gameObject().setActive(false);
    // Both are stopped while the lamp is hidden, so the two checks after it is shown again prove a
    // real restart and not something left running.
    source()->stop();
    sparks->stop();
    w.frames(1);
    sw->gameObject().setActive(true);
    EXPECT_TRUE(source()->isPlaying());
    EXPECT_TRUE(sparks->isEmitting());

    // This tap turns it off. The switch has now been tapped but is not on, so a restart needs
    // both: a tap of its own and the on state.
    tap(on);
    sw->gameObject().setActive(false);
    sw->gameObject().setActive(true);
    EXPECT_FALSE(source()->isPlaying());
    EXPECT_FALSE(sparks->isEmitting());
}

// ---------------- state changer ----------------

struct StateChangers : Tappables {
    StateChangerObject* sc = nullptr;
    // The tests compare these by pointer, so they must be three separate sprites. The touch box is
    // added separately and stays 1 by 1 whichever look is shown.
    std::vector<std::shared_ptr<eng::Sprite>> looks{gw::box(1, 1), gw::box(1.01f, 1), gw::box(1.02f, 1)};
    const eng::Vec3 at{-2, 1, 0};

    // `start` is the index of the look that the first tap shows, not of one already on display:
    // with 1 and three looks, the taps show 1, 2, 0, 1.
    StateChangerObject* make(bool sprites, int start, bool loopSound) {
        gw::spawn("Light", nullptr, [&](eng::GameObject& g) {
            g.transform().setPosition(at);
            gw::addSprite(g, 1, 1, 1);
            gw::addBox(g, 1, 1);
            sc = g.addComponent<StateChangerObject>();
            sc->isSpriteBased = sprites;
            sc->touchCount = start;
            sc->isLopping = loopSound;
            sc->tappingSound = clip("beep");
            if (!sprites) {
                auto* a = g.addComponent<eng::Animator>();
                auto ctl = std::make_shared<eng::AnimatorController>();
                for (const char* n : {"Idle", "Red", "Green"}) {
                    auto c = std::make_shared<eng::AnimationClip>();
                    c->name_ = n;
                    ctl->clips.push_back(c);
                }
                a->runtimeAnimatorController = ctl;
                // "Idle" is left out of the cycle, so taps alternate between "Red" and "Green" and
                // never lead back to it.
                sc->arrayOfAnimatioinClips = {ctl->clips[1], ctl->clips[2]};
            } else {
                sc->arrayOfSpritesToChangeWith = looks;
            }
        });
        return sc;
    }
    eng::SpriteRenderer* sprite() const { return sc->getComponent<eng::SpriteRenderer>(); }
};

TEST_F(StateChangers, SpritesCycleFromTheAuthoredStartAndWrapWithATapSoundEachTime) {
    make(true, 1, false);
    begin();
    std::vector<std::shared_ptr<eng::Sprite>> seen;
    for (int i = 0; i < 4; ++i) {
        w.down(at);
        EXPECT_TRUE(CameraController::stop);
        w.up();
        EXPECT_FALSE(CameraController::stop);
        seen.push_back(sprite()->sprite);
        w.seconds(0.1f);  // past the mover's own late clear of the pan lock after a release
    }
    EXPECT_EQ(seen, (std::vector<std::shared_ptr<eng::Sprite>>{looks[1], looks[2], looks[0], looks[1]}));
    EXPECT_EQ(playedOn("SoundManager/effectSource"), (std::vector<std::string>(4, "beep")));
}

// Each tap does two things at once: it moves to the next state and flips the loop. Three taps give
// Red with sound, Green silent, Red with sound, hence only two "beep" entries, and on the prop's
// own source instead of the shared effect source.
TEST_F(StateChangers, AnimatorStatesCycleAndALoopingSoundIsTurnedOnAndOffByEachTap) {
    make(false, 0, true);
    begin();
    auto* anim = sc->getComponent<eng::Animator>();
    tap(at);
    EXPECT_EQ(anim->currentState(), "Red");
    EXPECT_TRUE(sc->loopPlaying());
    tap(at);
    EXPECT_EQ(anim->currentState(), "Green");
    EXPECT_FALSE(sc->loopPlaying());
    tap(at);
    EXPECT_EQ(anim->currentState(), "Red");
    EXPECT_EQ(playedOn("Light"), (std::vector<std::string>{"beep", "beep"}));
    EXPECT_TRUE(playedOn("SoundManager/effectSource").empty());

    // Hidden and shown again, it shows its last look and its loop plays on.
    sc->gameObject().setActive(false);
    sc->gameObject().setActive(true);
    EXPECT_EQ(anim->currentState(), "Red");
    EXPECT_TRUE(sc->getComponent<eng::AudioSource>()->isPlaying());
}

TEST_F(StateChangers, NoLooksOrABusyScreenChangeNothing) {
    make(true, 0, false);
    // Emptied before begin(), so the prop also has to start up without any looks, not just survive
    // a tap.
    sc->arrayOfSpritesToChangeWith.clear();
    begin();
    auto before = sprite()->sprite;
    tap(at);
    EXPECT_EQ(sprite()->sprite, before);
    Claim popup = Claim::take(ClaimKind::UI);
    // The looks are put back while the popup holds the screen, so an unchanged sprite can now only
    // be due to the claim.
    sc->arrayOfSpritesToChangeWith = looks;
    tap(at);
    EXPECT_EQ(sprite()->sprite, before);
    EXPECT_FALSE(CameraController::stop);
}

// ---------------- dispenser ----------------

struct Dispensers : Tappables {
    ObjectGenerator* gen = nullptr;
    std::vector<Interactable*> pool;
    std::vector<eng::GameObject*> spare;  // the dispenser's own children 1, 2
    eng::GameObject* spawnPoint = nullptr;
    const eng::Vec3 at{0, 1, 0};

    // The pool items stand apart as objects of their own; the spares are children of the
    // dispenser. `infinite` makes the pool start over when used up, `pick` puts the item in the
    // hand instead of dropping it at the spawn point.
    ObjectGenerator* make(bool infinite, bool pick, int poolSize = 3, int spares = 2) {
        spawnPoint = eng::GameObject::create("Spawn");
        spawnPoint->transform().setPosition({2, 0, 0});
        for (int i = 0; i < poolSize; ++i) {
            pool.push_back(w.item("Badge" + std::to_string(i), {-5.f + i, 2.5f, 0}, 0.4f, 0.4f, 5));
        }
        gw::spawn("Dispenser", nullptr, [&](eng::GameObject& g) {
            g.transform().setPosition(at);
            gw::addBox(g, 1, 1);
            // Adopted first, so it is child 0 and the spares follow from 1. The face must never be
            // handed out: the finite test ends with it as the only child.
            eng::GameObject* face = g.adoptChild(eng::GameObject::createDetached("Face"));
            (void)face;
            for (int i = 0; i < spares; ++i) {
                auto s = eng::GameObject::createDetached("Spare" + std::to_string(i));
                s->transform().setLocalPosition({0.2f * float(i), 0, 0});
                gw::addSprite(*s, 0.4f, 0.4f, 5);
                gw::addBox(*s, 0.4f, 0.4f);
                s->addComponent<Interactable>();
                s->setActive(false);
                // Adopting moves ownership to the dispenser and leaves `s` empty, so the raw
                // pointer that adoptChild returns is what gets kept.
                spare.push_back(g.adoptChild(std::move(s)));
            }
            gen = g.addComponent<ObjectGenerator>();
            for (auto* p : pool) gen->arrayOfObjectsHolding.emplace_back(&p->gameObject());
            // Has the pool hidden and locked against dragging at the start, as the first dispenser
            // test checks right after begin().
            gen->isObjectToHideAutoAtStart = true;
            gen->instantiationPoint = &spawnPoint->transform();
            gen->isGenerateInfinite = infinite;
            gen->isObjectPickWhenClick = pick;
            gen->tappingSound = clip("ding");
        });
        return gen;
    }
};

TEST_F(Dispensers, FinitePoolHandsOutItsItemsThenItsOwnChildrenThenNothing) {
    make(false, false);
    begin();
    for (auto* p : pool) {
        EXPECT_FALSE(p->gameObject().activeSelf());
        EXPECT_FALSE(p->isAllowToDrag);
    }
    for (int i = 0; i < 3; ++i) {
        w.down(at);
        EXPECT_TRUE(CameraController::stop);
        w.up();
        EXPECT_FALSE(CameraController::stop);
        // Long enough for the item to land, so the next one finds the spot under the spawn point
        // taken. Items are 0.4 wide, so the second lands at 2 + 0.4 and the third at 2 - 0.4.
        w.seconds(0.8f);
        Interactable* p = pool[size_t(i)];
        EXPECT_TRUE(p->gameObject().activeSelf());
        EXPECT_TRUE(p->isAllowToDrag);
        // Dropped from the spawn point, or a width beside it where an earlier one already lies.
        const float xs[] = {2.f, 2.4f, 1.6f};
        EXPECT_NEAR(p->transform().position().x, xs[i], 1e-3f);
        EXPECT_NEAR(p->transform().position().y, -2.2f, 0.05f);  // onto the floor
    }
    EXPECT_EQ(gen->currentIndexToActive, 3);
    for (eng::GameObject* s : spare) {
        tap(at);
        w.seconds(0.8f);
        EXPECT_TRUE(s->activeSelf());
        // A spare has to leave the dispenser when handed out; this is also what brings the child
        // count from 3 down to 1.
        EXPECT_NE(s->transform().parent(), &gen->transform());
        EXPECT_TRUE(s->getComponent<Interactable>()->isAllowToDrag);
    }
    EXPECT_EQ(gen->transform().childCount(), 1);  // only the face is left
    tap(at);
    w.seconds(0.5f);
    EXPECT_EQ(gen->transform().childCount(), 1);
    // Three pool items, two spares and the last tap that gave nothing: the sound comes even when
    // the dispenser is empty.
    EXPECT_EQ(playedOn("SoundManager/effectSource"), (std::vector<std::string>(6, "ding")));
}

TEST_F(Dispensers, InfinitePoolPutsEachItemUnderTheFingerCarriedAndStartsAgainWithTheFirst) {
    make(true, true, 2);
    begin();
    for (int round = 0; round < 3; ++round) {
        // With two items the rounds hand out 0, 1, 0. The third round takes item 0 back from the
        // floor where it was dropped, and leaves the index at 1.
        Interactable* p = pool[size_t(round % 2)];
        // Off the dispenser's centre on purpose, so the check on x can tell an item under the
        // finger from one placed at the dispenser.
        eng::Vec3 finger = at + eng::Vec3{0.2f, 0.1f, 0};
        w.down(finger);
        ASSERT_EQ(ItemMover::selectedItem.get(), &p->gameObject()) << "round " << round;
        EXPECT_NEAR(p->transform().position().x, finger.x, 1e-3f);
        EXPECT_TRUE(ItemMover::stop);
        // It goes wherever the finger takes it and drops like any carried item.
        w.move({-3, 0, 0});
        w.move({-4, 0, 0});
        w.up();
        w.seconds(0.8f);
        EXPECT_FALSE(ItemMover::selectedItem);
        EXPECT_FALSE(ItemMover::stop);
        EXPECT_FALSE(CameraController::stop);
        // In the second round the first item already lies at x = -4, yet the new one must land
        // there too: unlike a drop from the spawn point, a carried item is not moved a width
        // aside.
        EXPECT_NEAR(p->transform().position().x, -4, 0.05f);
        EXPECT_NEAR(p->transform().position().y, -2.2f, 0.05f);
    }
    EXPECT_EQ(gen->currentIndexToActive, 1);
}

TEST_F(Dispensers, ItemHandedOutRightAfterAnotherReleaseStaysInTheHand) {
    make(true, true, 1);
    begin();
    tap({-3, 1, 0});  // a tap on the empty wall: the mover settles its release 0.05 s later
    eng::Vec3 finger = at + eng::Vec3{0.1f, 0, 0};
    w.down(finger);
    ASSERT_EQ(ItemMover::selectedItem.get(), &pool[0]->gameObject());
    // The earlier release still has its delayed settling to come. It must not clear the new
    // selection, or the item would fall out of a hand that is still pressed down.
    w.frames(6);  // past that settling time, the finger still down
    EXPECT_EQ(ItemMover::selectedItem.get(), &pool[0]->gameObject());
    w.move({-2, 0, 0});
    EXPECT_NEAR(pool[0]->transform().position().x, -2, 0.05f);
    w.up();
    w.seconds(0.8f);
    EXPECT_FALSE(ItemMover::stop);
}

TEST_F(Dispensers, PressWhileCarryingDoesNothingAndAnEmptyInfinitePoolGivesNothing) {
    make(false, false);
    Interactable* ball = w.item("Ball", {-3, -1.6f, 0});
    begin();
    w.down(ball->transform().position());
    ASSERT_EQ(ItemMover::selectedItem.get(), &ball->gameObject());
    // Sent straight to the dispenser, since the finger is busy with the ball. The index must stay
    // at 0, or the refused press would use up an item.
    gen->onMouseDown();
    EXPECT_EQ(gen->currentIndexToActive, 0);
    EXPECT_FALSE(pool[0]->gameObject().activeSelf());
    w.up();
    w.seconds(0.8f);

    // An infinite dispenser starts over at the end of its pool; with a size of 0 there is nothing
    // to go round, and the index has to stay put. The camera must not be left locked either.
    gen->arrayOfObjectsHolding.clear();
    gen->isGenerateInfinite = true;
    tap(at);
    EXPECT_EQ(gen->currentIndexToActive, 0);
    EXPECT_FALSE(CameraController::stop);
}

TEST_F(Dispensers, APoolItemTakenAgainFromAShelfLeavesTheShelfFree) {
    make(true, false, 1);
    // The shelf's point lies exactly at the spawn point, so an item handed out goes straight onto
    // it. With a pool of one, the second tap has to take back that same item.
    PlacingObjectData* shelf = w.area("Shelf", {2, 0, 0}, 1.5f, 0.6f, {{2, 0, 0}});
    gw::World::allow(pool[0], shelf);
    begin();
    tap(at);
    w.frames(2);
    // Handed out again while it still slides onto the shelf's point: it leaves the point, and
    // the drag lock its placement held is given back.
    tap(at);
    w.seconds(0.8f);
    EXPECT_TRUE(pool[0]->gameObject().activeSelf());
    // If the first placement still held the point, the item could not settle there again. One
    // child on the point and the drag lock released show that nothing of the interrupted placement
    // is left.
    EXPECT_EQ(pool[0]->transform().parent(), shelf->arrayOfPoints[0].get());
    EXPECT_FALSE(ItemMover::stop);
    EXPECT_EQ(shelf->arrayOfPoints[0]->childCount(), 1);
}

}  // namespace
