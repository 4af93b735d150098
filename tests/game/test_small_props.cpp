// The small prop behaviours, each on a little scene built in code: main path, and what a popup or a
// carried item does to the ones that take presses.
#include <set>

#include "engine/anim/IKChain.h"
#include "engine/services/Settings.h"
#include "game/core/Claims.h"
#include "game/props/activities/SmallProps.h"
#include "tests/game/GameWorld.h"

namespace {

// Builds small scenes in code, drives them with touches, direct calls or plain moves, steps the
// world forward and checks what the props did. Most touch tests follow the same path: a press, a
// move, a release, then enough time for the item to settle. The selected item and the two stop
// flags are static, so they are shared by everything in a scene; a test that sets the selected
// item by hand also clears it. Popups are stood in for by a claim held for the length of a block.
// Components are wired before the world begins or inside the spawn callback.
std::shared_ptr<eng::AudioClip> silentClip(const std::string& name) {
    return std::make_shared<eng::AudioClip>(name, std::vector<float>(size_t(eng::AudioClip::kRate), 0.f));
}

struct Props : ::testing::Test {
    gw::World w;
    eng::GameObject* floor = nullptr;
    // Items dropped in these tests are expected to come to rest at this same y of -2.2.
    void SetUp() override { floor = w.ground("Floor", {0, -2.2f, 0}, 30, 0.4f); }
    // The settings are shared by the whole process, so a "Music" value written by the instrument
    // test would otherwise reach whichever test runs next.
    void TearDown() override { eng::Settings::shared().deleteKey("Music"); }
    eng::GameObject* held() const { return ItemMover::selectedItem.get(); }
    // Both flags are static, so one left true would keep the room locked after the touch that set
    // it has ended. Call this only once the finger is up and any drop has had time to finish.
    static void expectUnlocked() {
        EXPECT_FALSE(ItemMover::stop);
        EXPECT_FALSE(CameraController::stop);
    }
};

}  // namespace

TEST_F(Props, PairOfItemsGoesBackToTheirHolderTogether) {
    Interactable* cruet = w.item("Cruet", {0, 0, 0}, 1.2f, 0.4f, 2);
    HandlingTwoItems* pair[2];
    for (int i = 0; i < 2; ++i) {
        auto* g = eng::GameObject::create(i ? "Pepper" : "Salt", &cruet->transform());
        g->transform().setLocalPosition({i ? 0.3f : -0.3f, 0.4f, 0});
        gw::addSprite(*g, 0.3f, 0.6f, 3 + i);
        gw::addBox(*g, 0.3f, 0.6f);
        pair[i] = g->addComponent<HandlingTwoItems>();
    }
    // Each one names the other, which needs both to exist, so this cannot go inside the loop
    // above. The link is what lets a single call return both.
    pair[0]->MySecondBrother = pair[1];
    pair[1]->MySecondBrother = pair[0];
    w.begin();
    // Items resting in their holder have their colliders off; SetInHands turns them on.
    for (auto* p : pair) EXPECT_FALSE(p->getComponent<eng::BoxCollider2D>()->enabled());
    // The loop gave the sprites orders 3 + i, so the second item's only sprite has 3 + 1 = 4.
    EXPECT_EQ(pair[1]->GetHighestSortingOrder(), 4);

    // Into two hands; the holder put away and locked meanwhile.
    auto* hand = eng::GameObject::create("Hand");
    hand->transform().setPosition({3, 1, 0});
    for (auto* p : pair) {
        p->transform().setParent(&hand->transform(), true);
        p->SetInHands();
        EXPECT_TRUE(p->isHanded);
        EXPECT_TRUE(p->getComponent<eng::BoxCollider2D>()->enabled());
    }
    // Both are switched off by hand so that the checks after the return can tell that
    // BackToInitial switches them on again.
    cruet->isAllowToDrag = false;
    cruet->getComponent<eng::BoxCollider2D>()->setEnabled(false);

    ASSERT_TRUE(pair[0]->callInvokable("BackToInitial"));  // as a control or an animation event calls it
    // Only the first item was called, yet both are checked. No time passes between the call and
    // these checks: parent, flag and colliders change at once, while the positions are looked at
    // only after 0.85 s.
    for (auto* p : pair) {
        EXPECT_EQ(p->transform().parent(), &cruet->transform());
        EXPECT_FALSE(p->isHanded);
        EXPECT_FALSE(p->getComponent<eng::BoxCollider2D>()->enabled());
    }
    EXPECT_TRUE(cruet->isAllowToDrag);
    EXPECT_TRUE(cruet->getComponent<eng::BoxCollider2D>()->enabled());
    w.seconds(0.85f);
    // The items must regain the local places they were created at, -0.3 and 0.3, although they
    // were moved to a hand far from the holder.
    EXPECT_NEAR(pair[0]->transform().localPosition().x, -0.3f, 1e-4f);
    EXPECT_NEAR(pair[1]->transform().localPosition().x, 0.3f, 1e-4f);
    EXPECT_NEAR(pair[1]->transform().localPosition().y, 0.4f, 1e-4f);
}

TEST_F(Props, TappingTheBoxPullsItsItemOutUnderTheFingerUnlessAPopupOrACarriedItemSaysNo) {
    auto* box = eng::GameObject::create("TissueBox");
    box->transform().setPosition({-2, 0, 0});
    gw::addBox(*box, 1.2f, 0.8f);
    auto* tap = box->addComponent<ForHandItemTapped>();
    Interactable* tissue = w.item("Tissue", {-2, 0.6f, 0}, 0.5f, 0.4f, 3, &box->transform());
    // The press goes to the box, but the item named here is the one that ends up held.
    tap->ObjectToSwitch = tissue;
    Interactable* cup = w.item("Cup", {3, -2, 0});
    w.begin();

    {
        // The claim lasts until the block closes, so both the press and the release happen under
        // the popup, and the presses further down are free of it.
        Claim popup = Claim::take(ClaimKind::UI);
        w.down({-2, -0.2f, 0});
        EXPECT_FALSE(held());
        w.up();
    }
    // A press while the cup is still held (its drop is 0.05 s away) leaves the cup to its drop.
    ItemMover::selectedItem = &cup->gameObject();
    w.down({-2, -0.2f, 0});
    EXPECT_EQ(held(), &cup->gameObject());
    // Cleared before the release, because the cup was never really pressed and must not be handled
    // as a drag that ends here.
    ItemMover::selectedItem = nullptr;
    w.up();
    w.seconds(0.2f);
    expectUnlocked();

    tissue->ChildOfPAO = true;  // as when it was last put on a place (the kitchen's counter)
    w.down({-2, -0.2f, 0});
    ASSERT_EQ(held(), &tissue->gameObject());
    EXPECT_FALSE(tissue->ChildOfPAO);
    // The item must leave the box's hierarchy, or moving or switching off the box would take it
    // along.
    EXPECT_EQ(tissue->transform().parent(), nullptr);
    // The item jumps to the pressed point: it started at y 0.6 and is now at -0.2, where the
    // finger is. That is why the later move to (1, 0.5) puts it exactly there, with no offset.
    EXPECT_NEAR(tissue->transform().position().x, -2, 1e-3f);
    EXPECT_NEAR(tissue->transform().position().y, -0.2f, 1e-3f);
    EXPECT_EQ(tissue->getComponent<eng::SpriteRenderer>()->sortingLayerName, "Drag_Layer");
    EXPECT_TRUE(ItemMover::stop);
    EXPECT_TRUE(CameraController::stop);
    w.move({1, 0.5f, 0});
    EXPECT_NEAR(tissue->transform().position().x, 1, 0.02f);  // under the finger, not offset
    EXPECT_NEAR(tissue->transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(tissue->transform().position().z, 0.f, 1e-4f);  // in the room's plane, not the camera's
    w.up();
    w.seconds(1);
    EXPECT_FALSE(held());
    EXPECT_TRUE(tissue->isAllowToDrag);
    EXPECT_NEAR(tissue->transform().position().y, -2.2f, 1e-3f);  // dropped onto the floor
    // Re-layered with the floor's items, not left drawn in front of everything.
    EXPECT_NE(tissue->getComponent<eng::SpriteRenderer>()->sortingLayerName, "Drag_Layer");
    expectUnlocked();

    // The box switched off while a tissue is being pulled out must not keep the room locked.
    w.down({-2, -0.2f, 0});
    // The tissue now lies on the floor near x 1, but ObjectToSwitch still names it, so a press on
    // the box pulls it out again.
    EXPECT_TRUE(CameraController::stop);
    box->setActive(false);
    // Checked with the finger still down and no time stepped, so the pan has to be given back by
    // the switching off itself and not by the release.
    EXPECT_FALSE(CameraController::stop);
    w.up();
    w.seconds(1);
    expectUnlocked();
}

TEST_F(Props, BedColliderIsOffWhileSomeoneLiesOnItsSpot) {
    auto* bed = eng::GameObject::create("Bed");
    auto* col = gw::addBox(*bed, 2, 1);
    auto* spot = eng::GameObject::create("Spot", &bed->transform());
    // The bed watches the spot's children, not its own: the spot is itself a child of the bed and
    // must not count as someone lying there.
    bed->addComponent<HandlingBedIssue>()->myChild = &spot->transform();
    w.begin();
    EXPECT_TRUE(col->enabled());
    auto* teddy = eng::GameObject::create("Teddy", &spot->transform());
    // One frame is enough for the collider to follow a child that arrived or left.
    w.frames(1);
    EXPECT_FALSE(col->enabled());
    teddy->transform().detach();
    w.frames(1);
    EXPECT_TRUE(col->enabled());
}

TEST_F(Props, InstrumentSoundsOnlyWhileSomethingIsOnItAndTheMusicIsOn) {
    // In this table the sound is heard whenever the music value is not 0, so a key that was never
    // set counts as on.
    struct Case {
        bool playOnAwake;
        int music;  // -1: never set
        bool heard;
    } cases[] = {{true, -1, true}, {true, 1, true}, {true, 0, false}, {false, 1, true}, {false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "playOnAwake " << c.playOnAwake << " music " << c.music);
        // The setting is written before the drum is spawned, and the unset case deletes the key,
        // so no case inherits the value of the one before.
        if (c.music < 0)
            eng::Settings::shared().deleteKey("Music");
        else
            eng::Settings::shared().setInt("Music", c.music);
        auto* drum = gw::spawn("Drum", nullptr, [&](eng::GameObject& g) {
            auto* src = g.addComponent<eng::AudioSource>();
            src->clip = silentClip("drum");
            src->loop = true;
            src->playOnAwake = c.playOnAwake;
            g.addComponent<HandlingSoundsOfInstruments>()->isPlayOnAwake = c.playOnAwake;
        });
        auto* src = drum->getComponent<eng::AudioSource>();
        w.frames(2);
        // With nothing on it, a playing-on-awake drum is already running but muted at volume 0,
        // while the other kind is stopped with its volume still at 1.
        EXPECT_FLOAT_EQ(src->volume(), c.playOnAwake ? 0.f : 1.f);
        EXPECT_EQ(src->isPlaying(), c.playOnAwake);
        auto* ball = eng::GameObject::create("Ball", &drum->transform());
        w.frames(1);
        // With the music off nothing changes when the ball arrives: {true, 0} keeps running at
        // volume 0, and {false, 0} keeps volume 1 but stays stopped. With it on, both kinds end up
        // playing at volume 1.
        EXPECT_FLOAT_EQ(src->volume(), c.heard ? 1.f : (c.playOnAwake ? 0.f : 1.f));
        EXPECT_EQ(src->isPlaying(), c.playOnAwake || c.heard);
        ball->transform().detach();
        w.frames(1);
        // Leaving sets the volume to 0 in every case, even {false, 0}, where it was still 1 and
        // nothing had been playing.
        EXPECT_FLOAT_EQ(src->volume(), 0.f);
        EXPECT_EQ(src->isPlaying(), c.playOnAwake);  // a playing-on-awake source is never stopped
        // The ball was detached, so it no longer goes with the drum and needs its own destroy. The
        // frame after that lets both go before the next case spawns another drum.
        eng::GameObject::destroy(drum);
        eng::GameObject::destroy(ball);
        w.frames(1);
    }
}

TEST_F(Props, HangerSpotKeepsItsFirstChildCentred) {
    auto* spot = eng::GameObject::create("Hanger");
    spot->transform().setPosition({1, 1, 0});
    spot->addComponent<ForSettingClothesInCenter>();
    auto* shirt = eng::GameObject::create("Shirt", &spot->transform());
    shirt->transform().setLocalPosition({0.3f, -0.2f, 0});
    w.frames(2);
    // The shirt starts off centre by (0.3, -0.2), and the spot has to bring that local offset to
    // zero, wherever the spot itself stands.
    EXPECT_EQ(shirt->transform().localPosition(), (eng::Vec3{0, 0, 0}));
}

TEST_F(Props, HeldTeapotTiltsPoursAndPlaysItsLoopUntilLetGo) {
    Interactable* pot = w.item("Teapot", {0, -2.2f, 0});
    auto* tea = eng::GameObject::create("Tea", &pot->transform());
    auto* ps = tea->addComponent<eng::ParticleSystem>();
    // Without this the particles could start by themselves, and the check for emission would not
    // show that holding the pot starts them.
    ps->playOnAwake = false;
    auto* h = pot->gameObject().addComponent<InteractableEventHandler>();
    h->rotationAngle = 30;
    h->grainPS = ps;
    h->soundToPlay = silentClip("pour");
    w.begin();
    w.down({0, -2.2f, 0});
    w.move({1, 0, 0});
    w.seconds(0.6f);
    EXPECT_NEAR(pot->transform().eulerAngles().z, 30.f, 0.5f);
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_TRUE(w.sound->loopSource->isPlaying());
    w.up();
    w.seconds(0.3f);  // the release routine, then the 0.2 s turn back
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_FALSE(w.sound->loopSource->isPlaying());
    float z = pot->transform().eulerAngles().z;
    // Euler angles may be reported in the range 0 to 360, so a turn that ends at -0.3 degrees
    // reads as 359.7 and has to pass as upright too.
    EXPECT_TRUE(z < 0.5f || z > 359.5f) << z;
    w.seconds(0.7f);  // settled on the floor

    // Put away while held: its loop ends with it.
    w.down({pot->transform().position().x, pot->transform().position().y, 0});
    ASSERT_EQ(held(), &pot->gameObject());
    EXPECT_TRUE(w.sound->loopSource->isPlaying());
    h->setEnabled(false);
    // No frame is stepped after disabling, so the loop must be stopped by the disabling itself,
    // with the finger still down.
    EXPECT_FALSE(w.sound->loopSource->isPlaying());
    w.up();
    w.seconds(1);
}

TEST_F(Props, PencilDrawsThePictureAndTheEraserRubsItOutThenAnotherComes) {
    auto a = gw::box(1, 1), b = gw::box(1.01f, 1);
    auto* paper = gw::spawn("Paper", nullptr, [&](eng::GameObject& g) {
        auto* sr = g.addComponent<eng::SpriteRenderer>();
        // The paper starts blank: the picture is there but fully transparent, and drawing only
        // raises its alpha.
        sr->color = {1, 1, 1, 0};
        gw::addBox(g, 2, 1.5f)->isTrigger = true;
        g.addComponent<ForPaperCollision>()->myChangingImages = {a, b};
    });
    auto* sr = paper->getComponent<eng::SpriteRenderer>();
    w.frames(1);
    ASSERT_TRUE(sr->sprite == a || sr->sprite == b);
    Interactable* pencil = w.item("Pencil", {5, 0, 0}, 0.2f, 0.8f);
    pencil->gameObject().tag = "Pencile";
    Interactable* eraser = w.item("Eraser", {-5, 0, 0}, 0.5f, 0.3f);
    eraser->gameObject().tag = "Eraser";
    w.frames(1);

    // Nothing is pressed here. The pencil is simply placed over the paper's trigger, so the
    // contact alone does the drawing.
    pencil->transform().setPosition({0, 0, 0});
    w.seconds(2.0f);
    // Half the alpha after 2 s means about 0.25 a second, so the picture is full at about 4 s. The
    // further 2.5 s run past that, to show that the alpha stops at 1.
    EXPECT_NEAR(sr->color.a, 0.5f, 0.03f);
    w.seconds(2.5f);
    EXPECT_FLOAT_EQ(sr->color.a, 1.f);
    // Taken away before the eraser comes, so that drawing and rubbing do not work against each
    // other.
    pencil->transform().setPosition({5, 0, 0});

    eraser->transform().setPosition({0, 0, 0});
    w.seconds(1.0f);
    // Rubbing is twice as fast as drawing: 1 s takes off half, and the next 1.1 s run slightly
    // past zero to show that the alpha stops there.
    EXPECT_NEAR(sr->color.a, 0.5f, 0.03f);
    w.seconds(1.1f);
    EXPECT_FLOAT_EQ(sr->color.a, 0.f);
    // Rubbing a blank paper draws a new picture at every step: both show up, still invisible.
    std::set<const eng::Sprite*> seen;
    for (int i = 0; i < 20; ++i) {
        w.frames(2);
        seen.insert(sr->sprite.get());
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(sr->color.a, 0.f);
}

TEST_F(Props, JointedArmFollowsTheDragUnlessAPopupOrACarriedItemHoldsTheTouch) {
    auto* base = eng::GameObject::create("Crane");
    base->transform().setPosition({0, -1, 0});
    auto* j0 = eng::GameObject::create("J0", &base->transform());
    // Turning the first joint by 90 degrees points its x axis up. From the base at y -1 the second
    // joint is then at y 0 and the tip at y 1, which is where the target stands, so the chain
    // starts out solved.
    j0->transform().setLocalEulerAngles({0, 0, 90});
    auto* j1 = eng::GameObject::create("J1", &j0->transform());
    j1->transform().setLocalPosition({1, 0, 0});
    auto* tip = eng::GameObject::create("Tip", &j1->transform());
    tip->transform().setLocalPosition({1, 0, 0});
    auto* target = eng::GameObject::create("Target");
    target->transform().setPosition({0, 1, 0});
    auto* chain = base->addComponent<eng::IKChain>();
    chain->joints = {&j0->transform(), &j1->transform()};
    chain->endEffector = &tip->transform();
    chain->target = &target->transform();
    chain->iterations = 30;
    gw::addBox(*tip, 0.6f, 0.6f);
    auto* arm = tip->addComponent<HingeMachinesObjects>();
    // The drag moves the target and the chain solver brings the tip after it; the arm component
    // does not place the tip directly.
    arm->IK_CCD = &target->transform();
    Interactable* cup = w.item("Cup", {4, -2.2f, 0});
    w.begin();
    ASSERT_NEAR(tip->transform().position().y, 1, 0.01f);

    target->transform().setPosition({0.1f, 1, 0});  // the end target a little off the tip: that offset is kept
    w.down({0, 1, 0});
    EXPECT_TRUE(CameraController::stop);
    w.move({1, 0.5f, 0});
    // The target was 0.1 to the right of the pressed point, so a finger at x 1 puts it at 1.1.
    EXPECT_NEAR(target->transform().position().x, 1.1f, 0.02f);
    EXPECT_NEAR(target->transform().position().y, 0.5f, 0.02f);
    // The tip can meet the target only within the arm's length of 2. From the base at (0, -1) to
    // (1.1, 0.5) is about 1.86, so it is in reach.
    EXPECT_LT((tip->transform().position() - target->transform().position()).length(), 0.02f);
    {
        // A popup opens while the arm is held: the release still gives the pan back.
        Claim popup = Claim::take(ClaimKind::UI);
        w.up();
        EXPECT_FALSE(CameraController::stop);
    }

    eng::Vec3 rest = target->transform().position();
    {
        Claim popup = Claim::take(ClaimKind::UI);
        eng::Vec3 at = tip->transform().position();
        w.down(at);
        w.move({-1, 0, 0});
        // A refused press must leave the target exactly where it was and must not lock the pan
        // either.
        EXPECT_EQ(target->transform().position(), rest);
        EXPECT_FALSE(CameraController::stop);
        w.up();
    }
    ItemMover::selectedItem = &cup->gameObject();
    w.down(tip->transform().position());
    w.move({-1, 0, 0});
    EXPECT_EQ(target->transform().position(), rest);
    ItemMover::selectedItem = nullptr;
    w.up();
    expectUnlocked();
    w.seconds(0.2f);

    // An item lying under the arm's end, which is drawn in front of it: the press picks the item up,
    // and the arm stays where it is instead of being dragged along with it.
    gw::addSprite(*tip, 0.6f, 0.6f, 10);
    // Read afresh, because the arm has moved since it was built and the cup has to lie right under
    // its end.
    eng::Vec3 tipAt = tip->transform().position();
    cup->transform().setPosition(tipAt);
    w.seconds(0.1f);
    w.down(tipAt);
    ASSERT_EQ(held(), &cup->gameObject());
    w.move({-1, 0, 0});
    EXPECT_EQ(target->transform().position(), rest);
    EXPECT_EQ(held(), &cup->gameObject());
    w.up();
    w.seconds(0.8f);
    expectUnlocked();
}

TEST_F(Props, DiscoLightChangesColourAtRandomMomentsUntilSwitchedOff) {
    const std::vector<eng::Color> colours{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    auto* light = gw::spawn("Disco", nullptr, [&](eng::GameObject& g) {
        gw::addSprite(g, 1, 1, 1);
        g.addComponent<DacingLights>()->ColorToChange = colours;
    });
    auto* sr = light->getComponent<eng::SpriteRenderer>();
    w.frames(1);
    EXPECT_NE(std::find(colours.begin(), colours.end(), sr->color), colours.end());
    int changes = 0;
    eng::Color last = sr->color;
    for (int i = 0; i < 300; ++i) {
        w.frames(1);
        // Compares with the previous frame, so a draw that repeats the current colour is not
        // counted.
        if (!(sr->color == last)) ++changes;
        last = sr->color;
    }
    EXPECT_GE(changes, 4);  // 5 s at 0.5..1 s apart, two chains, some draws repeat the colour
    light->setActive(false);
    eng::Color off = sr->color;
    // Longer than the longest wait of 1 s, so a change still pending at the switch-off would have
    // shown by now.
    w.seconds(2);
    EXPECT_EQ(sr->color, off);
}

TEST_F(Props, CardFlipsInNineteenStepsShowingItsFaceWhenEdgeOn) {
    auto back = gw::box(0.8f, 1), face = gw::box(0.81f, 1);
    auto* card = gw::spawn("Card", nullptr, [&](eng::GameObject& g) {
        gw::addSprite(g, 0.8f, 1, 1);
        auto* f = g.addComponent<FlipImage>();
        f->backSprite = back;
        f->faceSprite = face;
    });
    auto* sr = card->getComponent<eng::SpriteRenderer>();
    auto* flip = card->getComponent<FlipImage>();
    w.frames(1);  // first run: back shown, step 0
    EXPECT_EQ(sr->sprite, back);
    w.frames(8);  // steps 10..80: still the back
    EXPECT_EQ(sr->sprite, back);
    EXPECT_NEAR(card->transform().eulerAngles().y, 80.f, 0.5f);
    w.frames(1);  // 90: edge-on, the face
    EXPECT_EQ(sr->sprite, face);
    // Nine steps of 10 degrees lead from 90 to 180, and the tenth frame is allowed for the card to
    // count as face up.
    w.frames(10);  // up to 180, then face up
    EXPECT_TRUE(flip->isFacedUp());
    // On the way back nine steps of 10 lead from 180 to 90, where the sprite changes over again.
    w.frames(9);  // back down through 90
    EXPECT_EQ(sr->sprite, back);
}

TEST_F(Props, StarBlinksOnAndOff) {
    auto* star = gw::spawn("Star", nullptr, [](eng::GameObject& g) {
        gw::addSprite(g, 1, 1, 1);
        g.addComponent<BlinkEffect>();
    });
    auto* sr = star->getComponent<eng::SpriteRenderer>();
    std::set<float> alphas;
    for (int i = 0; i < 240; ++i) {
        w.frames(1);
        alphas.insert(sr->color.a);
    }
    // The set holds every alpha seen in 240 frames, so a single in-between value from a fade would
    // fail this, as would a star that stayed in one state.
    EXPECT_EQ(alphas, (std::set<float>{0.f, 1.f}));
}
