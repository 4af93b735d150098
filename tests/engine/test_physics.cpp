/*
 * Tests colliders inside a live Engine: overlap and ray queries, how transforms shape a collider,
 * trigger callbacks, and pointer presses on colliders. Query tests place objects and ask Physics2D
 * directly, and transform moves show up there without a step. Trigger and pointer tests step the
 * engine and compare a log that small recording components fill, so they check who was called and
 * in which order. Results are compared as lists of object names, which makes order part of the
 * expectation. Two tests scatter boxes from fixed seeds and compare the queries with a plain loop
 * or with known averages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/ColliderPointer.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/Screen.h"
#include "engine/time/Time.h"

using namespace eng;

namespace {

// The position is the centre, so the default box reaches 0.5 to each side. Setting the size by
// hand also keeps the box from fitting itself to a sprite that is added later. The z value plays
// no part in the overlap tests; pointer tests use it for depth.
GameObject* makeBox(const std::string& name, Vec2 pos, Vec2 size = {1, 1}, float z = 0) {
    auto* g = GameObject::create(name);
    g->transform().setPosition({pos.x, pos.y, z});
    g->addComponent<BoxCollider2D>()->setSize(size);
    return g;
}

// Meant for objects that have a box, as those from makeBox do: the callers use the result without
// a null check.
BoxCollider2D* boxOf(GameObject* g) { return g->getComponent<BoxCollider2D>(); }

// Keeps the order of the input, so comparing the names checks the order of the results as well as
// their members.
std::vector<std::string> names(const std::vector<Collider2D*>& v) {
    std::vector<std::string> out;
    for (auto* c : v) out.push_back(c->gameObject().name);
    return out;
}

std::vector<std::string> names(const std::vector<RaycastHit2D>& v) {
    std::vector<std::string> out;
    for (auto& h : v) out.push_back(h.collider->gameObject().name);
    return out;
}

using Names = std::vector<std::string>;

class PhysicsTest : public ::testing::Test {
protected:
    Engine engine;
};

// ---------------------------------------------------------------- overlap queries

TEST_F(PhysicsTest, OverlapResultsComeInCreationOrderWhateverTheirPlace) {
    // Sorted by x or by z the order would be Second, Third, First. The expected order therefore
    // can come from neither, just from the order of creation.
    makeBox("First", {0.4f, 0}, {2, 2}, 5);
    makeBox("Second", {-0.4f, 0}, {2, 2}, -5);
    makeBox("Third", {0, 0.3f}, {2, 2}, 0);
    makeBox("Far", {10, 0});
    EXPECT_EQ(names(Physics2D::overlapPointAll({0, 0})), (Names{"First", "Second", "Third"}));
    EXPECT_EQ(names(Physics2D::overlapCircleAll({0, 0}, 0.1f)), (Names{"First", "Second", "Third"}));
    EXPECT_EQ(Physics2D::overlapPoint({0, 0})->gameObject().name, "First");
    EXPECT_EQ(Physics2D::overlapPoint({0, 5}), nullptr);
}

// Edges belong to the shape: the corner (0.5, 0.5) hits, while 0.5001 already misses. A circle of
// radius 0 and a point query must agree on every case.
TEST_F(PhysicsTest, CircleOfRadiusZeroIsAPointQueryWithClosedEdges) {
    makeBox("A", {0, 0});  // x and y in [-0.5, 0.5]
    struct Case {
        Vec2 p;
        bool hit;
    } cases[] = {{{0, 0}, true}, {{0.5f, 0.5f}, true}, {{-0.5f, 0}, true}, {{0.5001f, 0}, false}, {{0, -0.6f}, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(Physics2D::overlapCircleAll(c.p, 0).size(), c.hit ? 1u : 0u);
        EXPECT_EQ(Physics2D::overlapPointAll(c.p).size(), c.hit ? 1u : 0u);
    }
}

TEST_F(PhysicsTest, CircleQueryReachesShapesWithinItsRadiusOnly) {
    makeBox("Box", {0, 0});  // right edge at x = 0.5
    auto* ball = GameObject::create("Ball");
    ball->transform().setPosition({3, 0, 0});
    ball->addComponent<CircleCollider2D>()->setRadius(0.5f);  // left edge at x = 2.5
    // The gap to the box is 0.05, less than the radius of 0.1. From 0.65 the gap is 0.15 and
    // nothing is found. The circle at 1.5 with radius 1 ends exactly on both shapes, at 0.5 and
    // 2.5, and touching counts.
    EXPECT_EQ(names(Physics2D::overlapCircleAll({0.55f, 0}, 0.1f)), (Names{"Box"}));
    EXPECT_TRUE(Physics2D::overlapCircleAll({0.65f, 0}, 0.1f).empty());
    EXPECT_EQ(names(Physics2D::overlapCircleAll({1.5f, 0}, 1.0f)), (Names{"Box", "Ball"}));
    // Near the box's corner, but farther than the radius from it.
    EXPECT_TRUE(Physics2D::overlapCircleAll({0.6f, 0.6f}, 0.14f).empty());
    // The corner (0.5, 0.5) is about 0.1414 away, between the two radii tried. A test against a
    // square around the circle would have found the box with 0.14 too.
    EXPECT_EQ(Physics2D::overlapCircleAll({0.6f, 0.6f}, 0.15f).size(), 1u);
}

TEST_F(PhysicsTest, LayerMasksAndTriggers) {
    int items = Layers::define("InteractableObject");
    auto* item = makeBox("Item", {0, 0});
    item->layer = items;
    auto* hidden = makeBox("Hidden", {0, 0});
    hidden->layer = Layers::IgnoreRaycast;
    auto* zone = makeBox("Zone", {0, 0});
    boxOf(zone)->isTrigger = true;

    // Overlap queries without a mask also report triggers and the "Ignore Raycast" layer, unlike
    // rays, which leave that layer out by default.
    EXPECT_EQ(names(Physics2D::overlapCircleAll({0, 0}, 0.1f)), (Names{"Item", "Hidden", "Zone"}));
    EXPECT_EQ(names(Physics2D::overlapCircleAll({0, 0}, 0.1f, LayerMask::of({"InteractableObject"}))), (Names{"Item"}));
    EXPECT_TRUE(Physics2D::overlapPointAll({0, 0}, LayerMask::none()).empty());
    // Rays skip "Ignore Raycast" unless asked.
    EXPECT_EQ(names(Physics2D::raycastAll({0, 5}, {0, -1})), (Names{"Item", "Zone"}));
    EXPECT_EQ(names(Physics2D::raycastAll({0, 5}, {0, -1}, Physics2D::kUnlimited, LayerMask::all())),
              (Names{"Item", "Hidden", "Zone"}));
    // The layer is read at query time.
    item->layer = Layers::IgnoreRaycast;
    // The layer is a plain field and nobody is told of the change, so a query may not rely on a
    // layer noted earlier.
    EXPECT_EQ(names(Physics2D::raycastAll({0, 5}, {0, -1})), (Names{"Zone"}));
}

// Switching a collider off and deactivating its object have the same effect: it leaves the queries
// and the count, its own bounds are empty and its overlapPoint answers no. Switching back on
// restores it without a step.
TEST_F(PhysicsTest, DisabledCollidersAndInactiveObjectsTakePartInNothing) {
    auto* a = makeBox("A", {0, 0});
    auto* b = makeBox("B", {0, 0});
    EXPECT_EQ(Physics2D::colliderCount(), 2);

    boxOf(a)->setEnabled(false);
    b->setActive(false);
    EXPECT_TRUE(Physics2D::overlapPointAll({0, 0}).empty());
    EXPECT_TRUE(Physics2D::raycastAll({0, 5}, {0, -1}).empty());
    EXPECT_TRUE(boxOf(a)->bounds().empty);
    EXPECT_TRUE(boxOf(b)->bounds().empty);
    EXPECT_FALSE(boxOf(a)->overlapPoint({0, 0}));
    EXPECT_EQ(Physics2D::colliderCount(), 0);

    // An inactive parent hides its children's colliders too.
    auto* parent = GameObject::create("Parent");
    auto* child = makeBox("Child", {0, 0});
    child->transform().setParent(&parent->transform());
    parent->setActive(false);
    EXPECT_TRUE(Physics2D::overlapPointAll({0, 0}).empty());

    boxOf(a)->setEnabled(true);
    b->setActive(true);
    parent->setActive(true);
    EXPECT_EQ(names(Physics2D::overlapPointAll({0, 0})), (Names{"A", "B", "Child"}));
    EXPECT_FALSE(boxOf(a)->bounds().empty);

    GameObject::destroy(b);
    // No frame has run since the destroy, so a destroyed object must be out of the queries at
    // once, not just when it is released.
    EXPECT_EQ(names(Physics2D::overlapPointAll({0, 0})), (Names{"A", "Child"}));
}

// Touching counts as overlapping, so neighbours that share an edge or just a corner are found. The
// collider itself is left out of the result, and triggers and other layers are included. A
// collider that is switched off finds nothing, even where others lie.
TEST_F(PhysicsTest, OverlapColliderFindsEverythingTouchingIt) {
    auto* self = makeBox("Self", {0, 0}, {2, 2});  // [-1, 1]
    makeBox("Overlapping", {1.5f, 0}, {2, 2});
    makeBox("EdgeToEdge", {0, 2}, {2, 2});              // shares the edge y = 1
    makeBox("CornerToCorner", {-2, -2}, {2, 2});        // shares the corner (-1, -1)
    makeBox("JustApart", {0, -2.005f}, {2, 2});         // 0.005 below: Box2D's skin would count it
    auto* zone = makeBox("Trigger", {0, 0}, {0.5f, 0.5f});
    boxOf(zone)->isTrigger = true;
    auto* ball = GameObject::create("Ball");
    ball->transform().setPosition({-1.5f, 0.f, 0.f});
    ball->addComponent<CircleCollider2D>()->setRadius(0.45f);  // 0.05 apart
    auto* other = GameObject::create("OtherLayer");
    other->layer = Layers::IgnoreRaycast;
    other->transform().setPosition({0.9f, -0.9f, 0});
    other->addComponent<BoxCollider2D>();

    EXPECT_EQ(names(Physics2D::overlapColliderAll(*boxOf(self))),
              (Names{"Overlapping", "EdgeToEdge", "CornerToCorner", "Trigger", "OtherLayer"}));
    // The right side of the ball is now at -1.5 + 0.5 = -1, the left edge of Self. The ball enters
    // the list at its place by creation, ahead of OtherLayer, and not at the end.
    ball->getComponent<CircleCollider2D>()->setRadius(0.5f);  // now touching
    EXPECT_EQ(names(Physics2D::overlapColliderAll(*boxOf(self))),
              (Names{"Overlapping", "EdgeToEdge", "CornerToCorner", "Trigger", "Ball", "OtherLayer"}));

    boxOf(self)->setEnabled(false);
    EXPECT_TRUE(Physics2D::overlapColliderAll(*boxOf(self)).empty());
}

// ---------------------------------------------------------------- rays

TEST_F(PhysicsTest, RayHitsComeNearestFirstWithTiesInCreationOrder) {
    // Low is made first but lies farthest away, so distance has to win over creation. TieB and
    // TieA lie in the same place and show that creation order decides between equal distances; by
    // name they would come out the other way round.
    makeBox("Low", {0, -4});
    makeBox("TieB", {0, 0});
    makeBox("TieA", {0, 0});
    makeBox("High", {0, 3});
    makeBox("Aside", {3, 0});
    auto hits = Physics2D::raycastAll({0, 10}, {0, -1});
    EXPECT_EQ(names(hits), (Names{"High", "TieB", "TieA", "Low"}));
    ASSERT_EQ(hits.size(), 4u);
    // The top of High is at 3 + 0.5 = 3.5, so the ray from 10 travels 6.5. That is also why a
    // length of 6.4 finds nothing further down.
    EXPECT_NEAR(hits[0].distance, 6.5f, 1e-4f);
    EXPECT_NEAR(hits[0].point.y, 3.5f, 1e-4f);
    EXPECT_NEAR(hits[0].normal.y, 1.f, 1e-4f);
    EXPECT_EQ(hits[0].transform(), &GameObject::find("High")->transform());

    // A direction that is not unit length is normalised; the length limits the hits.
    EXPECT_EQ(names(Physics2D::raycastAll({0, 10}, {0, -5}, 10.f)), (Names{"High", "TieB", "TieA"}));
    // In the line above, a length of 10 ends at y = 0: the tied boxes start at 9.5, and Low, at
    // 13.5, is out of reach. Without normalising, the direction of length 5 would have carried the
    // ray on to Low.
    EXPECT_TRUE(Physics2D::raycastAll({0, 10}, {0, -1}, 6.4f).empty());
    RaycastHit2D first = Physics2D::raycast({0, 10}, {0, -1});
    ASSERT_TRUE(first);
    EXPECT_EQ(first.collider->gameObject().name, "High");
    EXPECT_FALSE(Physics2D::raycast({0, 10}, {0, 1}));
    // "Unlimited" reaches far away.
    makeBox("Distant", {0, -9000});
    EXPECT_EQ(names(Physics2D::raycastAll({0, 10}, {0, -1})).back(), "Distant");
}

// The start point lies in both the box and the ball, so both report distance 0 with the start as
// their point, and creation order decides. Below has its top at -4.5, which is 4.8 from the start
// at 0.3.
TEST_F(PhysicsTest, RayStartingInsideAColliderHitsItAtDistanceZero) {
    makeBox("Start", {0, 0}, {2, 2});
    auto* ball = GameObject::create("Ball");
    ball->transform().setPosition({0, 0.5f, 0});
    ball->addComponent<CircleCollider2D>()->setRadius(1);
    makeBox("Below", {0, -5});

    auto hits = Physics2D::raycastAll({0.2f, 0.3f}, {0, -1});
    EXPECT_EQ(names(hits), (Names{"Start", "Ball", "Below"}));
    ASSERT_EQ(hits.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(hits[i].distance, 0.f);
        EXPECT_EQ(hits[i].point, (Vec2{0.2f, 0.3f}));
    }
    EXPECT_NEAR(hits[2].distance, 4.8f, 1e-4f);
    // A ray of no length or no direction reports only what it starts in.
    EXPECT_EQ(names(Physics2D::raycastAll({0.2f, 0.3f}, {0, 0})), (Names{"Start", "Ball"}));
    EXPECT_EQ(names(Physics2D::raycastAll({0.2f, 0.3f}, {0, -1}, 0.f)), (Names{"Start", "Ball"}));
    // Starting on the edge counts as inside.
    EXPECT_EQ(Physics2D::raycastAll({1.f, 0}, {1, 0}).size(), 1u);
}

// Boxes scattered like our engine workloads: a layout point (cx, cy) sits at world (cx, -cy).
struct Lcg {
    // Holds the seed at first, then the last value drawn. Unsigned 32-bit arithmetic wraps around,
    // so a seed gives the same sequence on every run.
    uint32_t state;
    float next() {
        state = 1664525u * state + 1013904223u;
        // Divides by 2 to the power of 32 in double before rounding to float. The result lies from
        // 0 to 1, and the largest states round up to 1 itself.
        return float(double(state) / 4294967296.0);
    }
    float u(float a, float b) { return a + (b - a) * next(); }
};

// Fills a room of w by h with n boxes. An index means the same box in items and in boxes. The
// bounds are noted at creation, so they hold just as long as nobody moves the objects.
struct Scattered {
    std::vector<GameObject*> items;
    std::vector<Bounds2D> boxes;
    Scattered(uint32_t seed, int n, float w, float h) {
        Lcg r{seed};
        for (int i = 0; i < n; ++i) {
            // The draws happen in the order bw, bh, cx, cy, because declarators are evaluated one
            // after the other. Changing that order, or adding a draw, gives another room and
            // breaks the known hit counts.
            float bw = r.u(0.4f, 1.2f), bh = r.u(0.4f, 1.2f);
            // The centre stays half a size away from the walls, so a box lies wholly inside the
            // room: with bw = 1 and w = 30, cx runs from 0.5 to 29.5.
            float cx = r.u(bw / 2, w - bw / 2), cy = r.u(bh / 2, h - bh / 2);
            items.push_back(makeBox("Item" + std::to_string(i), {cx, -cy}, {bw, bh}));
            boxes.push_back(boxOf(items.back())->bounds());
        }
    }
};

// Checks the queries against a loop over all the boxes, which is slow but simple. The queries draw
// from a generator of their own, so changing their number leaves the room as it is.
TEST_F(PhysicsTest, QueriesAgreeWithBruteForceInARandomRoom) {
    Scattered room(11, 300, 30, 10);
    Lcg q{12};
    for (int n = 0; n < 300; ++n) {
        Vec2 p{q.u(0, 30), -q.u(0, 10)};
        std::vector<Collider2D*> expectPoint, expectRay;
        std::vector<float> rayDist;
        for (size_t i = 0; i < room.boxes.size(); ++i) {
            const Bounds2D& b = room.boxes[i];
            if (b.contains({p.x, p.y, 0})) expectPoint.push_back(boxOf(room.items[i]));
            // A ray straight down hits a box when x is within its sides, its bottom is not above
            // the start, and its top is at most 100 below the start.
            if (p.x >= b.min.x && p.x <= b.max.x && b.min.y <= p.y && p.y - b.max.y <= 100) {
                expectRay.push_back(boxOf(room.items[i]));
                // When the start lies inside the box, its top is above and the difference is
                // negative; such a hit has distance 0.
                rayDist.push_back(std::max(0.f, p.y - b.max.y));
            }
        }
        // The loop runs in creation order, which is also the order the query promises, so the
        // lists can be compared directly.
        ASSERT_EQ(Physics2D::overlapPointAll(p), expectPoint);
        auto hits = Physics2D::raycastAll(p, {0, -1}, 100);
        ASSERT_EQ(hits.size(), expectRay.size());
        for (size_t k = 0; k < hits.size(); ++k) {
            if (k > 0) {
                ASSERT_LE(hits[k - 1].distance, hits[k].distance);
            }
            // The expected hits are in creation order but the ray's are sorted by distance. So the
            // sorting is checked by itself, and each hit is looked up for its own distance.
            auto it = std::find(expectRay.begin(), expectRay.end(), hits[k].collider);
            ASSERT_NE(it, expectRay.end());
            ASSERT_NEAR(hits[k].distance, rayDist[size_t(it - expectRay.begin())], 1e-4f);
        }
    }
    // Every seventh box is enough of a sample, since each one is compared with all the others. The
    // box itself is left out, as the query leaves it out.
    for (size_t i = 0; i < room.items.size(); i += 7) {
        std::vector<Collider2D*> expect;
        for (size_t j = 0; j < room.items.size(); ++j)
            if (j != i && room.boxes[i].intersects(room.boxes[j])) expect.push_back(boxOf(room.items[j]));
        ASSERT_EQ(Physics2D::overlapColliderAll(*boxOf(room.items[i])), expect);
    }
}

// Pins average hit counts for fixed seeds. The point figure is plausible: sides average 0.8, so a
// box covers about 0.64, and 2000 of them in a room of 1000 square units give about 1.28 hits per
// point. The tolerance of 0.0005 allows a difference of five hits in 10000 queries.
TEST_F(PhysicsTest, TheWorkloadRoomGivesItsKnownHitCounts) {
    Scattered room(2, 2000, 40, 25);
    // Separate generators keep points and rays independent: a change to one set of queries leaves
    // the other's figure alone.
    Lcg pts{3}, rays{4};
    size_t pointHits = 0, rayHits = 0;
    for (int n = 0; n < 10000; ++n) {
        float x = pts.u(0, 40), y = pts.u(0, 25);
        pointHits += Physics2D::overlapCircleAll({x, -y}, 0).size();
        x = rays.u(0, 40), y = rays.u(0, 25);
        rayHits += Physics2D::raycastAll({x, -y}, {0, -1}, 100).size();
    }
    EXPECT_NEAR(pointHits / 10000.0, 1.287, 0.0005);
    EXPECT_NEAR(rayHits / 10000.0, 20.482, 0.0005);
}

// ---------------------------------------------------------------- placement

TEST_F(PhysicsTest, QueriesSeeAMoveAtOnce) {
    auto* a = makeBox("A", {0, 0});
    EXPECT_EQ(Physics2D::overlapPointAll({0, 0}).size(), 1u);
    a->transform().setPosition({5, 0, 0});
    EXPECT_TRUE(Physics2D::overlapPointAll({0, 0}).empty());
    EXPECT_EQ(Physics2D::overlapPointAll({5, 0}).size(), 1u);
    EXPECT_NEAR(boxOf(a)->bounds().center().x, 5.f, 1e-5f);

    // Through a parent, several moves between queries, a re-parent.
    auto* parent = GameObject::create("Parent");
    // By default re-parenting keeps the world place. The parent is still at the origin, so the box
    // has local (5, 0); moving the parent to (2, 1) then puts it at (7, 1).
    a->transform().setParent(&parent->transform());
    parent->transform().setPosition({1, 0, 0});
    parent->transform().setPosition({2, 1, 0});
    EXPECT_EQ(names(Physics2D::overlapPointAll({7, 1})), (Names{"A"}));
    EXPECT_TRUE(boxOf(a)->overlapPoint({7, 1}));
    EXPECT_EQ(names(Physics2D::raycastAll({7, 10}, {0, -1})), (Names{"A"}));
    a->transform().setParent(nullptr, false);  // keeps local (5, 0) as world
    EXPECT_EQ(names(Physics2D::overlapPointAll({5, 0})), (Names{"A"}));
}

TEST_F(PhysicsTest, RotationAndScaleShapeTheCollider) {
    auto* bar = makeBox("Bar", {0, 0}, {2, 0.2f});
    // A quarter turn stands the bar upright: it now reaches 1 up and down but just 0.1 to the
    // sides, so the two probe points swap their answers.
    bar->transform().setEulerAngles({0, 0, 90});
    EXPECT_TRUE(boxOf(bar)->overlapPoint({0, 0.9f}));
    EXPECT_FALSE(boxOf(bar)->overlapPoint({0.9f, 0}));
    Bounds2D b = boxOf(bar)->bounds();
    EXPECT_NEAR(b.size().x, 0.2f, 1e-4f);
    EXPECT_NEAR(b.size().y, 2.f, 1e-4f);

    bar->transform().setEulerAngles({0, 0, 45});
    b = boxOf(bar)->bounds();
    // At 45 degrees the half length 1 and the half height 0.1 both add to the reach along x, each
    // times the root of one half: about 0.778.
    EXPECT_NEAR(b.max.x, (1.f + 0.1f) * std::sqrt(0.5f), 1e-4f);

    // Scale, also after the collider is in the world, and from a parent.
    auto* box = makeBox("Box", {10, 0});
    // Three times as wide, the box reaches 1.5 from its centre at 10, so 11.4 is inside. Its
    // height is unchanged, so 0.6 above the centre is outside.
    box->transform().setLocalScale({3, 1, 1});
    EXPECT_TRUE(boxOf(box)->overlapPoint({11.4f, 0}));
    EXPECT_FALSE(boxOf(box)->overlapPoint({10, 0.6f}));
    auto* parent = GameObject::create("Parent");
    parent->transform().setPosition({10, 0, 0});
    box->transform().setParent(&parent->transform());
    // The parent's scale multiplies the box's own: 3 x 1 wide and 1 x 4 high. The parent stands at
    // the box's centre, so the box grows in place and reaches 2 upwards.
    parent->transform().setLocalScale({1, 4, 1});
    EXPECT_TRUE(boxOf(box)->overlapPoint({10, 1.9f}));
    EXPECT_NEAR(boxOf(box)->bounds().size().x, 3.f, 1e-4f);
    EXPECT_NEAR(boxOf(box)->bounds().size().y, 4.f, 1e-4f);
}

TEST_F(PhysicsTest, OffsetsFollowScaleAndMirroring) {
    auto* g = GameObject::create("G");
    auto* box = g->addComponent<BoxCollider2D>();
    box->setSize({1, 1});
    box->offset = {2, 1};
    // The offset is a plain field, so this call is what tells the collider about a new value at
    // once.
    box->shapeChanged();
    EXPECT_TRUE(box->overlapPoint({2, 1}));
    // The offset (2, 1) is scaled like the shape, to (-2, 2). Half a turn about y then flips x
    // once more and brings the centre to (2, 2).
    g->transform().setLocalScale({-1, 2, 1});  // mirrored in x, stretched in y
    EXPECT_TRUE(box->overlapPoint({-2, 2}));
    EXPECT_FALSE(box->overlapPoint({2, 1}));
    g->transform().setEulerAngles({0, 180, 0});  // turned round: mirrored back
    EXPECT_TRUE(box->overlapPoint({2, 2}));

    auto* ring = GameObject::create("Ring");
    auto* c = ring->addComponent<CircleCollider2D>();
    c->setRadius(1);
    c->offset = {1, 0};
    c->shapeChanged();
    // A circle cannot be stretched, so radius 1 becomes 3 and the width 6. The offset still
    // follows its own axis: 1 x 2 puts the centre at x = 2.
    ring->transform().setLocalScale({2, 3, 1});  // the larger scale sets the radius
    Bounds2D b = c->bounds();
    EXPECT_NEAR(b.center().x, 2.f, 1e-4f);
    EXPECT_NEAR(b.size().x, 6.f, 1e-4f);
}

// Leaves out the shapeChanged call. A step as long as the fixed step makes physics run once, after
// which the query has to find the box at its new place.
TEST_F(PhysicsTest, AnOffsetChangedWithoutNoticeIsSeenAtTheNextPhysicsStep) {
    auto* box = makeBox("Box", {0, 0});
    boxOf(box)->offset = {3, 0};
    engine.step(Time::fixedDeltaTime());
    EXPECT_EQ(names(Physics2D::overlapPointAll({3, 0})), (Names{"Box"}));
}

// A box scaled to nothing, or to a line, has no area and drops out of the queries, but it comes
// back as soon as the scale grows. The ball keeps its full radius, because one of its two scales
// is still 1.
TEST_F(PhysicsTest, ZeroScaleTakesPartInNothingUntilItGrows) {
    auto* box = makeBox("Box", {0, 0});
    auto* ball = GameObject::create("Ball");
    ball->addComponent<CircleCollider2D>();
    box->transform().setLocalScale({0, 0, 1});
    ball->transform().setLocalScale({0, 1, 1});  // a circle takes the larger scale: still round
    EXPECT_EQ(names(Physics2D::overlapPointAll({0, 0})), (Names{"Ball"}));
    EXPECT_EQ(names(Physics2D::raycastAll({0, 5}, {0, -1})), (Names{"Ball"}));
    EXPECT_TRUE(Physics2D::overlapColliderAll(*boxOf(box)).empty());
    Bounds2D b = boxOf(box)->bounds();
    // The collider is still switched on, so its bounds are a point and not empty; empty bounds
    // stand for a collider that is off.
    EXPECT_FALSE(b.empty);
    EXPECT_EQ(b.size(), (Vec2{0, 0}));
    box->transform().setLocalScale({1, 0, 1});  // a line: still nothing
    EXPECT_EQ(names(Physics2D::overlapPointAll({0, 0})), (Names{"Ball"}));
    box->transform().setLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(names(Physics2D::overlapPointAll({0, 0})), (Names{"Box", "Ball"}));
    EXPECT_FALSE(boxOf(box)->overlapPoint({0.3f, 0}));
}

TEST_F(PhysicsTest, PolygonUsesTheHullOfItsPointsInEitherWinding) {
    auto* g = GameObject::create("Tri");
    auto* poly = g->addComponent<PolygonCollider2D>();
    poly->setPoints({{0, 0}, {0, 2}, {2, 0}});  // clockwise
    EXPECT_TRUE(poly->overlapPoint({0.5f, 0.5f}));
    EXPECT_FALSE(poly->overlapPoint({1.5f, 1.5f}));
    // The slanted side runs along x + y = 2, so at x = 1.5 the ray meets it at y = 0.5. The probe
    // at (1.5, 1.5) lies beyond that side.
    auto hits = Physics2D::raycastAll({1.5f, 5}, {0, -1});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].point.y, 0.5f, 1e-4f);

    // Clears earlier messages, so the check below can be met just by the warning about the two
    // points.
    Log::clear();
    poly->setPoints({{0, 0}, {1, 1}});
    EXPECT_TRUE(Log::contains("PolygonCollider2D on \"Tri\""));
    // Two points make no polygon: the call logs a message and keeps the earlier three points.
    EXPECT_EQ(poly->points().size(), 3u);
    // Collinear points: a shape without area, found by nothing.
    poly->setPoints({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_TRUE(Physics2D::overlapPointAll({1, 0}).empty());
}

// ---------------------------------------------------------------- box size from the sprite

TEST_F(PhysicsTest, BoxFitsTheSpriteUntilItsSizeIsSet) {
    auto* g = GameObject::create("Cup");
    auto* sr = g->addComponent<SpriteRenderer>();
    // 200 x 100 pixels at 100 per unit make 2 x 1 units. With the pivot at the lower left, the
    // middle of the picture is at (1, 0.5), which becomes the offset.
    sr->sprite = Sprite::make("cup", "", 200, 100, 100, {0, 0});  // 2 x 1, pivot at lower-left
    auto* box = g->addComponent<BoxCollider2D>();
    EXPECT_TRUE(box->autoSize());
    EXPECT_EQ(box->size(), (Vec2{2, 1}));
    EXPECT_EQ(box->offset, (Vec2{1, 0.5f}));
    EXPECT_TRUE(box->overlapPoint({1.9f, 0.9f}));
    EXPECT_FALSE(box->overlapPoint({-0.1f, 0.5f}));

    // A size set by hand ends the fitting for good measure: autoSize turns false and the point
    // near the sprite's corner is no longer covered.
    box->setSize({0.5f, 0.5f});
    EXPECT_FALSE(box->autoSize());
    EXPECT_FALSE(box->overlapPoint({1.9f, 0.9f}));

    // Without a sprite the default size stays.
    auto* plain = GameObject::create("Plain");
    plain->addComponent<SpriteRenderer>();
    EXPECT_EQ(plain->addComponent<BoxCollider2D>()->size(), (Vec2{1, 1}));
}

// A copy must carry over whether the box fits its sprite, not just the current size. Otherwise a
// copy of a fitting box would be stuck with the size it had when copied.
TEST_F(PhysicsTest, CopiesKeepFittingOrKeepTheirSize) {
    auto tmpl = GameObject::createDetached("Template");
    auto* fitting = tmpl->addComponent<BoxCollider2D>();
    RefRemap none;
    auto copy = ComponentRegistry::clone(*fitting, none);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(static_cast<BoxCollider2D&>(*copy).autoSize());

    fitting->setSize({3, 4});
    fitting->isTrigger = true;
    copy = ComponentRegistry::clone(*fitting, none);
    auto& sized = static_cast<BoxCollider2D&>(*copy);
    EXPECT_FALSE(sized.autoSize());
    EXPECT_EQ(sized.size(), (Vec2{3, 4}));
    EXPECT_TRUE(sized.isTrigger);
}

// Reads values through the registry as a scene does. Bad input throws FieldError here: a negative
// size or radius, a text in place of a size, or a polygon of two points. The setter for points is
// milder, as it logs and keeps the old shape.
TEST_F(PhysicsTest, SceneFieldsRefuseBadShapes) {
    struct NoRefs : FieldReader {
        GameObject* resolveObject(const std::string&) override { return nullptr; }
        std::shared_ptr<void> resolveAsset(const std::string&, const std::string&) override { return nullptr; }
    } reader;
    struct Case {
        const char* type;
        const char* field;
        Json value;
        bool ok;
    } cases[] = {
        {"BoxCollider2D", "size", Json::array({2, 3}), true},
        {"BoxCollider2D", "size", Json::array({-1, 3}), false},
        {"BoxCollider2D", "size", "big", false},
        {"BoxCollider2D", "isTrigger", true, true},
        {"BoxCollider2D", "offset", Json::array({1, 2}), true},
        {"CircleCollider2D", "radius", 0.5, true},
        {"CircleCollider2D", "radius", -1, false},
        {"PolygonCollider2D", "points", Json::array({Json::array({0, 0}), Json::array({1, 0}), Json::array({0, 1})}), true},
        {"PolygonCollider2D", "points", Json::array({Json::array({0, 0}), Json::array({1, 0})}), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field + " = " + c.value.dump());
        const ComponentType* t = ComponentRegistry::byName(c.type);
        ASSERT_NE(t, nullptr);
        const FieldDesc* f = t->field(c.field);
        ASSERT_NE(f, nullptr);
        // Every case gets a new component, so a value read earlier cannot influence the next one.
        auto comp = t->create();
        if (c.ok)
            EXPECT_NO_THROW(f->read(*comp, c.value, reader));
        else
            EXPECT_THROW(f->read(*comp, c.value, reader), FieldError);
    }
}

// ---------------------------------------------------------------- trigger contacts

struct Recorder : Component {
    // The list belongs to the test and is shared by the recorders of both objects, so it shows the
    // order of calls across them.
    explicit Recorder(std::vector<std::string>* log) : log(log) {}
    std::vector<std::string>* log;
    // The frame time seen in the latest callback; -1 until there has been one.
    float lastDelta = -1;
    // Puts the object that is called first and the one it met last: "Zone enter Item" means that
    // Zone was told about Item.
    void note(const char* what, Collider2D& o) {
        lastDelta = Time::deltaTime();
        log->push_back(gameObject().name + " " + what + " " + o.gameObject().name);
    }
    void onTriggerEnter2D(Collider2D& o) override { note("enter", o); }
    void onTriggerStay2D(Collider2D& o) override { note("stay", o); }
    void onTriggerExit2D(Collider2D& o) override { note("exit", o); }
};

// Sets up a trigger that covers -1 to 1 and a solid box far to its right, both with recorders. The
// tests move or switch one of them and compare the callbacks of the next step.
class TriggerTest : public PhysicsTest {
protected:
    std::vector<std::string> log;
    GameObject* zone = nullptr;
    GameObject* item = nullptr;

    void SetUp() override {
        zone = makeBox("Zone", {0, 0}, {2, 2});
        boxOf(zone)->isTrigger = true;
        zone->addComponent<Recorder>(&log);
        item = makeBox("Item", {5, 0});
        item->addComponent<Recorder>(&log);
    }
    // Runs a frame exactly as long as one fixed step, so physics runs once while time is not
    // stopped. The log is cleared first, so the result holds the calls of this frame alone.
    std::vector<std::string> stepLog() {
        log.clear();
        engine.step(Time::fixedDeltaTime());
        return log;
    }
    // Brings the item into the zone and checks the first contact. The side with the trigger is
    // told first. A failed ASSERT leaves just this helper, so the calling test goes on.
    void enter() {
        item->transform().setPosition({0.5f, 0, 0});
        ASSERT_EQ(stepLog(), (Names{"Zone enter Item", "Item enter Zone"}));
    }
};

TEST_F(TriggerTest, EnterThenStayEachStepThenExit) {
    EXPECT_TRUE(stepLog().empty());
    enter();
    EXPECT_EQ(stepLog(), (Names{"Zone stay Item", "Item stay Zone"}));
    EXPECT_EQ(stepLog(), (Names{"Zone stay Item", "Item stay Zone"}));
    // The left edge of the item is at 1.49 - 0.5 = 0.99, just inside the zone's edge at 1.
    item->transform().setPosition({1.49f, 0, 0});  // still touching
    EXPECT_EQ(stepLog().size(), 2u);
    item->transform().setPosition({5, 0, 0});
    EXPECT_EQ(stepLog(), (Names{"Zone exit Item", "Item exit Zone"}));
    EXPECT_TRUE(stepLog().empty());
    EXPECT_EQ(engine.system<PhysicsWorld>()->contactCount(), 0);
}

// The world keeps its own list of triggers: the flag must reach it however and whenever it is set.
TEST_F(TriggerTest, TheTriggerFlagCountsFromTheStepAfterItIsSetInOrOutOfTheWorld) {
    enter();
    boxOf(zone)->isTrigger = false;  // set while touching: the contact ends
    EXPECT_EQ(stepLog(), (Names{"Zone exit Item", "Item exit Zone"}));
    EXPECT_TRUE(stepLog().empty());
    boxOf(zone)->setEnabled(false);
    boxOf(zone)->isTrigger = true;  // set while out of the world: read when it comes back
    EXPECT_TRUE(stepLog().empty());
    boxOf(zone)->setEnabled(true);
    EXPECT_EQ(stepLog(), (Names{"Zone enter Item", "Item enter Zone"}));
    // Switched off and on again between two steps: the contact simply goes on.
    boxOf(zone)->isTrigger = false;
    boxOf(zone)->isTrigger = true;
    // The flag has its old value again when the step looks at it, so the change goes unnoticed.
    // Switching the collider itself off and on is different: that ends the contact and starts a
    // new one.
    EXPECT_EQ(stepLog(), (Names{"Zone stay Item", "Item stay Zone"}));
    // An offset set by assignment moves the shape for queries at once and for the next step.
    boxOf(zone)->offset = {10, 0};
    EXPECT_EQ(names(Physics2D::overlapPointAll({0.5f, 0})), (Names{"Item"}));
    EXPECT_EQ(stepLog(), (Names{"Zone exit Item", "Item exit Zone"}));
}

TEST_F(TriggerTest, CallbacksRunAtTheFixedStepWithItsDeltaTime) {
    item->transform().setPosition({0.5f, 0, 0});
    log.clear();
    engine.step(1.f / 60);  // less than one fixed step: no physics yet
    EXPECT_TRUE(log.empty());
    engine.step(1.f / 60);
    // Two entries mean one physics step with one pair; a second step would have added the stay
    // calls.
    EXPECT_EQ(log.size(), 2u);
    // During the callback deltaTime is the fixed step, although the frame was 1/60 s long.
    EXPECT_FLOAT_EQ(item->getComponent<Recorder>()->lastDelta, Time::fixedDeltaTime());
    // No steps while time stands still.
    Time::setTimeScale(0);
    EXPECT_TRUE(stepLog().empty());
}

TEST_F(TriggerTest, OnlyPairsWithATriggerOnDifferentObjectsCount) {
    boxOf(zone)->isTrigger = false;
    item->transform().setPosition({0.5f, 0, 0});
    EXPECT_TRUE(stepLog().empty());
    // A trigger and a solid collider on one object never pair with each other.
    boxOf(zone)->isTrigger = true;
    // The new circle is solid and so is the item, so they make no pair. The circle and the zone's
    // own box are on one object and make none either, which leaves the one pair of before.
    zone->addComponent<CircleCollider2D>()->setRadius(0.5f);
    EXPECT_EQ(stepLog(), (Names{"Zone enter Item", "Item enter Zone"}));
    // Now the item is a trigger too: it pairs with the zone's circle; pairs with two triggers count once.
    boxOf(item)->isTrigger = true;
    // The item as a trigger forms a new pair with the solid circle, and as the trigger side it is
    // told first. The pair with the zone's box goes on as before and is not doubled, which makes
    // two contacts.
    EXPECT_EQ(stepLog(), (Names{"Item enter Zone", "Zone enter Item", "Zone stay Item", "Item stay Zone"}));
    EXPECT_EQ(engine.system<PhysicsWorld>()->contactCount(), 2);
}

TEST_F(TriggerTest, DisablingAColliderEndsTheContactForBothSides) {
    enter();
    boxOf(item)->setEnabled(false);
    // The object is still active, so its recorder hears the exit even though its collider is off.
    EXPECT_EQ(stepLog(), (Names{"Zone exit Item", "Item exit Zone"}));
    EXPECT_TRUE(stepLog().empty());
    boxOf(item)->setEnabled(true);
    EXPECT_EQ(stepLog(), (Names{"Zone enter Item", "Item enter Zone"}));
    // Off and on again between two steps: the contact ends and begins again.
    boxOf(zone)->setEnabled(false);
    boxOf(zone)->setEnabled(true);
    // Both changes happened before the step, yet the old contact gets its exit before the new one
    // gets its enter.
    EXPECT_EQ(stepLog(), (Names{"Zone exit Item", "Item exit Zone", "Zone enter Item", "Item enter Zone"}));
}

TEST_F(TriggerTest, DeactivatedOrDestroyedSideGetsNothingTheOtherGetsItsExit) {
    enter();
    // Unlike a collider switched off, an inactive object gets no callbacks, so just the zone hears
    // that the contact is over.
    item->setActive(false);
    EXPECT_EQ(stepLog(), (Names{"Zone exit Item"}));
    item->setActive(true);
    EXPECT_EQ(stepLog(), (Names{"Zone enter Item", "Item enter Zone"}));
    GameObject::destroy(item);
    EXPECT_EQ(stepLog(), (Names{"Zone exit Item"}));
    EXPECT_TRUE(stepLog().empty());
}

TEST_F(TriggerTest, ADestroyDuringAFrameWithoutPhysicsStillDeliversTheExit) {
    struct Killer : Component {
        Ref<GameObject> target;
        void update() override {
            // The component goes on updating after the zone is gone, so the reference has to be
            // tested before it is used.
            if (target) GameObject::destroy(target.get());
        }
    };
    enter();
    Time::setTimeScale(0);  // no physics step in the coming frames
    auto* k = GameObject::create("Killer")->addComponent<Killer>();
    k->target = zone;
    // The zone goes during the frame's updates and is released at its end: its exit comes first.
    EXPECT_EQ(stepLog(), (Names{"Item exit Zone"}));
    // The exit came outside a physics step, as time is stopped, and still sees the fixed step as
    // its deltaTime.
    EXPECT_FLOAT_EQ(item->getComponent<Recorder>()->lastDelta, Time::fixedDeltaTime());
    EXPECT_TRUE(stepLog().empty());
}

TEST_F(TriggerTest, ACallbackThatSwitchesTheOtherColliderOff) {
    // Like a compartment taking a piece: on contact it switches the piece's collider off.
    struct Taker : Component {
        void onTriggerEnter2D(Collider2D& o) override { o.setEnabled(false); }
    };
    // The recorder was added to the zone first, so it notes the enter before this component
    // switches the item off.
    zone->addComponent<Taker>();
    item->transform().setPosition({0.5f, 0, 0});
    // Both sides hear the enter; the exit follows within the same frame, once.
    EXPECT_EQ(stepLog(), (Names{"Zone enter Item", "Item enter Zone", "Zone exit Item", "Item exit Zone"}));
    EXPECT_FALSE(boxOf(item)->enabled());
    EXPECT_TRUE(stepLog().empty());
}

TEST_F(TriggerTest, AContactThatBeginsAndIsEndedBeforeItsEnterIsSilent) {
    // The zone's first callback switches off a third collider whose enter would come next.
    auto* late = makeBox("Late", {-0.5f, 0});
    late->addComponent<Recorder>(&log);
    struct Off : Component {
        Ref<GameObject> victim;
        void onTriggerEnter2D(Collider2D&) override {
            // Runs during the enter for the item, before the one for Late is delivered. The
            // contact with Late was never announced, so no exit for it may follow.
            if (victim) victim->getComponent<BoxCollider2D>()->setEnabled(false);
        }
    };
    auto* off = zone->addComponent<Off>();
    off->victim = late;
    item->transform().setPosition({0.5f, 0, 0});
    EXPECT_EQ(stepLog(), (Names{"Zone enter Item", "Item enter Zone"}));
    EXPECT_EQ(stepLog(), (Names{"Zone stay Item", "Item stay Zone"}));
}

// ---------------------------------------------------------------- pointer callbacks

struct Clicks : Component {
    explicit Clicks(std::vector<std::string>* log) : log(log) {}
    std::vector<std::string>* log;
    void onMouseDown() override { log->push_back("down " + gameObject().name); }
    void onMouseDrag() override { log->push_back("drag " + gameObject().name); }
    void onMouseUp() override { log->push_back("up " + gameObject().name); }
};

// Adds a main camera and clickable boxes to the physics fixture. A test queues touches and runs a
// frame, and the log shows which object was pressed, dragged or released.
class PointerTest : public PhysicsTest {
protected:
    std::vector<std::string> log;
    void SetUp() override {
        // Restores the screen size that screen() counts on: a height of 720 for twice the camera
        // size of 5 gives 72 pixels per unit, with the origin at (640, 360).
        Screen::reset();
        auto* cam = GameObject::create("Camera");
        cam->tag = "MainCamera";
        cam->transform().setPosition({0, 0, -10});
        cam->addComponent<Camera>();
    }
    // A negative order means that the object gets no renderer, which the tests for drawing order
    // need as a case of its own.
    GameObject* item(const std::string& name, Vec2 pos, float z = 0, int order = -1, const char* layer = "Default") {
        auto* g = makeBox(name, pos, {2, 2}, z);
        if (order >= 0) {
            auto* sr = g->addComponent<SpriteRenderer>();
            sr->sortingOrder = order;
            sr->sortingLayerName = layer;
        }
        g->addComponent<Clicks>(&log);
        return g;
    }
    // Screen point of a world point (camera at the origin, 1280 x 720, size 5).
    static Vec2 screen(Vec2 w) { return {640 + w.x * 72, 360 + w.y * 72}; }
    std::vector<std::string> frame() {
        log.clear();
        engine.step(1.f / 60);
        return log;
    }
};

TEST_F(PointerTest, PressDragAndReleaseGoToThePressedObject) {
    item("Cup", {0, 0});
    item("Plate", {4, 0});
    Input::touchDown(0, screen({0.2f, 0}));
    EXPECT_EQ(frame(), (Names{"down Cup"}));
    // The finger has not moved, so a drag comes on every frame while the press is held, not just
    // on movement.
    EXPECT_EQ(frame(), (Names{"drag Cup"}));
    Input::touchMove(0, screen({4, 0}));  // over another object now
    // The press stays with the object it began on, so Plate hears nothing although the finger is
    // now over it.
    EXPECT_EQ(frame(), (Names{"drag Cup"}));
    Input::touchUp(0);
    EXPECT_EQ(frame(), (Names{"up Cup"}));
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(engine.system<ColliderPointer>()->pressedObject(), nullptr);

    // A tap within one frame: press, then release on the next frame.
    Input::touchDown(1, screen({4, 0}));
    Input::touchUp(1);
    EXPECT_EQ(frame(), (Names{"down Plate"}));
    EXPECT_EQ(frame(), (Names{"up Plate"}));
}

TEST_F(PointerTest, NearestCameraWinsThenTheOneDrawnInFront) {
    // Both boxes cover the touched point at x = 0.2, so the rules alone decide. They apply in
    // turn: nearer to the camera, then sorting layer, then order in the layer, then the later
    // renderer. In the first case B wins by its z although A has the higher order.
    struct Case {
        const char* what;
        float zA, zB;
        int orderA, orderB;
        const char* layerA;
        const char* layerB;
        const char* expected;
    } cases[] = {
        {"smaller z is nearer", 0, -1, 9, 0, "Default", "Default", "B"},
        {"higher order in front", 0, 0, 5, 3, "Default", "Default", "A"},
        {"sorting layer before order", 0, 0, 50, 0, "Default", "Drag_Layer", "B"},
        {"equal: the later renderer", 0, 0, 4, 4, "Default", "Default", "B"},
        {"a renderer beats none", 0, 0, -1, 0, "Default", "Default", "B"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* a = item("A", {0, 0}, c.zA, c.orderA, c.layerA);
        auto* b = item("B", {0.5f, 0}, c.zB, c.orderB, c.layerB);
        Input::touchDown(0, screen({0.2f, 0}));
        EXPECT_EQ(frame(), (Names{std::string("down ") + c.expected}));
        Input::touchUp(0);
        // The release has to be handled before the objects go, and the frame after the destroy
        // clears them away, so the next case starts with two new boxes and no press.
        frame();
        GameObject::destroy(a);
        GameObject::destroy(b);
        frame();
    }
    // Without renderers on either, the earlier collider wins.
    item("First", {0, 0});
    item("Second", {0, 0});
    Input::touchDown(0, screen({0, 0}));
    EXPECT_EQ(frame(), (Names{"down First"}));
}

TEST_F(PointerTest, NoPressOverTheUiOrOnNothing) {
    item("Cup", {0, 0});
    // Everything left of pixel 700 counts as UI. The cup's centre is at pixel 640 and the move
    // goes to 647.2, so both stay over the UI.
    Input::setPointerOverUiQuery([](Vec2 p) { return p.x < 700; });
    Input::touchDown(0, screen({0, 0}));
    EXPECT_TRUE(frame().empty());
    Input::touchMove(0, screen({0.1f, 0}));
    EXPECT_TRUE(frame().empty());  // a press that began over the UI drags nothing
    Input::touchUp(0);
    EXPECT_TRUE(frame().empty());
    Input::setPointerOverUiQuery(nullptr);

    // The cup reaches 1 from the origin, so there is no collider at (3, 3) and the press finds
    // nothing.
    Input::touchDown(0, screen({3, 3}));
    EXPECT_TRUE(frame().empty());
    Input::touchUp(0);
    EXPECT_TRUE(frame().empty());
}

TEST_F(PointerTest, ReleaseReachesAPressedObjectWhoseColliderWasSwitchedOff) {
    auto* cup = item("Cup", {0, 0});
    Input::touchDown(0, screen({0, 0}));
    EXPECT_EQ(frame(), (Names{"down Cup"}));
    // The press is bound to the object and not to its collider, so drag and release go on without
    // the shape. Otherwise the cup would miss its release and could stay in its dragged state.
    boxOf(cup)->setEnabled(false);
    EXPECT_EQ(frame(), (Names{"drag Cup"}));
    Input::touchUp(0);
    EXPECT_EQ(frame(), (Names{"up Cup"}));

    // A destroyed pressed object gets nothing more.
    boxOf(cup)->setEnabled(true);
    Input::touchDown(0, screen({0, 0}));
    EXPECT_EQ(frame(), (Names{"down Cup"}));
    // The destroy happens before the frame, and already that frame brings no drag. The later
    // release finds no one to tell.
    GameObject::destroy(cup);
    EXPECT_TRUE(frame().empty());
    Input::touchUp(0);
    EXPECT_TRUE(frame().empty());
}

TEST_F(PointerTest, PressSeesAColliderMovedThisFrame) {
    auto* cup = item("Cup", {5, 0});
    // The move and the touch come before the same frame, so the press must look at the current
    // place and not at that of the last physics step.
    cup->transform().setPosition({0, 0, 0});
    Input::touchDown(0, screen({0, 0}));
    EXPECT_EQ(frame(), (Names{"down Cup"}));
}

}  // namespace
