/*
 * Tracks which colliders are in the physics world, keeps their placed shapes current and serves
 * the public queries. Collider hooks add, remove or mark colliders in the current world; marking
 * only puts them on a dirty list, and sync() places them later, before a query or a contact pass
 * reads the tree. Each member collider points to its proxy through body_, and the proxy points
 * back through col, so both links are set and cleared together. A fixed step delivers pending
 * exits, syncs, then runs the trigger contact pass.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/time/Time.h"

namespace eng {

using physics_detail::ColliderProxy;
using physics_detail::ColliderTree;
using physics_detail::shapeContains;
using physics_detail::shapeKindOf;

namespace {
PhysicsWorld* g_world = nullptr;
// Shared by all worlds of the process and not reset with a new one, so a remembered version cannot
// match again after a restart of the world.
uint64_t g_version = 1;
}  // namespace

// ---------------- membership ----------------

PhysicsWorldImpl::~PhysicsWorldImpl() {
    // Colliders can outlive the world, so their links are cleared before the proxies are freed.
    // Proxies in `spare` free themselves.
    for (ColliderProxy* p : all) {
        p->col->inWorld_ = false;
        p->col->dirty_ = false;
        p->col->body_ = nullptr;
        delete p;
    }
}

// Null unless the collider is in the world: body_ is set by add() and cleared by remove().
ColliderProxy* PhysicsWorldImpl::proxyOf(const Collider2D& c) {
    return static_cast<ColliderProxy*>(c.body_);
}
bool PhysicsWorldImpl::inWorld(const Collider2D& c) {
    return c.inWorld_;
}

void PhysicsWorldImpl::add(Collider2D& c) {
    ++g_version;
    if (c.inWorld_)
        return;
    ColliderProxy* p;
    if (!spare.empty()) {
        // Takes the proxy out of its unique_ptr; from here `all` owns it. The reset below wipes
        // what the previous collider left in it.
        p = spare.back().release();
        spare.pop_back();
        *p = ColliderProxy{};
    } else {
        p = new ColliderProxy();
    }
    p->col = &c;
    p->kind = shapeKindOf(c);
    p->poly.m_radius = 0;
    // Must be read before push_back, while the size is still the index the proxy is about to get.
    p->slot = all.size();
    all.push_back(p);
    c.body_ = p;
    c.inWorld_ = true;
    c.dirty_ = false;
    listTrigger(*p, c.isTrigger);
    // Placed at once rather than marked dirty, so the collider has its shape and any leaf as soon
    // as add() returns.
    place(*p);
}

void PhysicsWorldImpl::remove(Collider2D& c) {
    ++g_version;
    if (!c.inWorld_)
        return;
    ColliderProxy* p = proxyOf(c);
    listTrigger(*p, false);
    tree.remove(*p);
    // Constant-time removal: the last entry fills the gap and learns its new slot. Removing B from
    // [A, B, C, D] leaves [A, D, C], so the order of `all` means nothing.
    all[p->slot] = all.back();
    all[p->slot]->slot = p->slot;
    all.pop_back();
    // A stale entry would make sync() place a collider that no longer has a proxy. The flag spares
    // the linear search when the collider is not listed.
    if (c.dirty_)
        std::erase(dirty, &c);
    c.dirty_ = false;
    c.inWorld_ = false;
    c.body_ = nullptr;
    // Contacts are matched by creation index, so this needs no proxy. Exits are only queued here;
    // no callback runs inside remove().
    contacts.endContactsOf(c.creationIndex_);
    p->col = nullptr;
    // Ownership goes back to a unique_ptr, and the next add() can reuse the memory.
    spare.emplace_back(p);
}

// The dirty_ flag keeps a collider on the list at most once, however often it moves between two
// syncs.
void PhysicsWorldImpl::markDirty(Collider2D& c) {
    ++g_version;
    if (!c.inWorld_ || c.dirty_)
        return;
    c.dirty_ = true;
    dirty.push_back(&c);
}

void PhysicsWorldImpl::markShape(Collider2D& c) {
    ++g_version;
    if (!c.inWorld_)
        return;
    // Set even if the collider is already listed for a move, so one sync handles both the move and
    // the new shape.
    proxyOf(c)->shapeDirty = true;
    markDirty(c);
}

void PhysicsWorldImpl::sync() {
    if (dirty.empty())
        return;
    for (Collider2D* c : dirty) {
        c->dirty_ = false;
        place(*proxyOf(*c));
    }
    dirty.clear();
}

// Leaves g_version alone because the queries ignore the trigger flag.
void PhysicsWorldImpl::triggerChanged(Collider2D& c) {
    if (c.inWorld_)
        listTrigger(*proxyOf(c), c.isTrigger);
}

void PhysicsWorldImpl::listTrigger(ColliderProxy& p, bool on) {
    // Makes repeated calls harmless, such as remove() unlisting a collider that was never a
    // trigger. Without it, the removal below would use a slot that is not the proxy's.
    if (on == p.listedTrigger)
        return;
    p.listedTrigger = on;
    if (on) {
        p.triggerSlot = triggerList.size();
        triggerList.push_back(&p);
        return;
    }
    // Same swap with the last entry as in remove(), with triggerSlot as the index.
    triggerList[p.triggerSlot] = triggerList.back();
    triggerList[p.triggerSlot]->triggerSlot = p.triggerSlot;
    triggerList.pop_back();
}

// placeShape reports whether the shape was rebuilt, and the tree uses that to choose between a
// fresh leaf and a move.
void PhysicsWorldImpl::place(ColliderProxy& p) {
    bool rebuilt = physics_detail::placeShape(p);
    tree.update(p, rebuilt);
}

void PhysicsWorldImpl::step() {
    // Exits of contacts ended since the last step come first (they may run any code).
    contacts.deliverPendingExits();
    // Only moved colliders and triggers are looked at: a quiet world costs nothing. No callback
    // runs from here to the end of the contact pass.
    sync();
    // Rebuilt each step, leaving out triggers that have no leaf because their shape has no area.
    triggers.clear();
    for (ColliderProxy* p : triggerList)
        if (p->leaf != b2_nullNode)
            triggers.push_back(p);
    contacts.step(tree, triggers);
}

// ---------------- the system ----------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsWorldImpl>()) {
    g_world = this;
    ++g_version;
}

PhysicsWorld::~PhysicsWorld() {
    // A newer world may have taken over already, and it must stay current. The pointer is cleared
    // before impl_ is destroyed, so hooks no longer reach this world.
    if (g_world == this)
        g_world = nullptr;
}

PhysicsWorld* PhysicsWorld::current() {
    return g_world;
}

void PhysicsWorld::run(FramePhase phase, float) {
    if (phase == FramePhase::PhysicsStep) {
        impl_->step();
        return;
    }
    // LateContactExits: contacts ended by a disable or destroy during this frame hand out their
    // exits before the destroyed colliders are released at the end of the frame. This phase comes
    // after animation, particles and audio, so it includes whatever they destroyed.
    if (!impl_->contacts.hasPendingExits())
        return;
    // The exit callbacks see Time::inFixedStep() as true in this phase too; the previous value is
    // put back afterwards.
    bool was = Time::inFixedStep();
    Time::setInFixedStep(true);
    impl_->contacts.deliverPendingExits();
    Time::setInFixedStep(was);
}

int PhysicsWorld::contactCount() const {
    return impl_->contacts.count();
}

ENG_REGISTER_SYSTEM(PhysicsWorld, FramePhase::PhysicsStep, FramePhase::LateContactExits);

// ---------------- collider hooks ----------------

namespace physics_detail {

void addCollider(Collider2D& c) {
    if (g_world)
        g_world->impl().add(c);
}
void removeCollider(Collider2D& c) {
    if (g_world)
        g_world->impl().remove(c);
}
void colliderMoved(Collider2D& c) {
    if (g_world)
        g_world->impl().markDirty(c);
}
void colliderShapeChanged(Collider2D& c) {
    if (g_world)
        g_world->impl().markShape(c);
}
void colliderTriggerChanged(Collider2D& c) {
    if (g_world)
        g_world->impl().triggerChanged(c);
}
Bounds2D colliderBounds(const Collider2D& c) {
    if (!g_world)
        return {};
    // Applies moves made since the last sync, so the bounds match the object's present position.
    g_world->impl().sync();
    return PhysicsWorldImpl::proxyOf(c)->bounds;
}
bool colliderContains(const Collider2D& c, Vec2 p) {
    if (!g_world)
        return false;
    g_world->impl().sync();
    const ColliderProxy* px = PhysicsWorldImpl::proxyOf(c);
    // Without a leaf the shape has no area and contains nothing, which keeps this in line with the
    // tree queries.
    return px->leaf != b2_nullNode && shapeContains(*px, b2Vec2(p.x, p.y));
}

}  // namespace physics_detail

// ---------------- queries ----------------

namespace {
// The common entry of the queries: it syncs first, so a query sees moves made just before it. Null
// when no world exists, which callers turn into an empty result.
PhysicsWorldImpl* world() {
    if (!g_world)
        return nullptr;
    PhysicsWorldImpl& w = g_world->impl();
    w.sync();
    return &w;
}
}  // namespace

std::vector<Collider2D*> Physics2D::overlapCircleAll(Vec2 point, float radius, LayerMask mask) {
    PhysicsWorldImpl* w = world();
    if (!w)
        return {};
    w->tree.queryCircle(point, radius, mask);
    return ColliderTree::toColliders(w->tree.cand);
}

std::vector<Collider2D*> Physics2D::overlapPointAll(Vec2 point, LayerMask mask) {
    PhysicsWorldImpl* w = world();
    if (!w)
        return {};
    w->tree.queryPoint(point, mask);
    return ColliderTree::toColliders(w->tree.cand);
}

Collider2D* Physics2D::overlapPoint(Vec2 point, LayerMask mask) {
    PhysicsWorldImpl* w = world();
    if (!w)
        return nullptr;
    w->tree.queryPoint(point, mask);
    // `cand` is sorted by creation, so the front is the earliest created match.
    return w->tree.cand.empty() ? nullptr : w->tree.cand.front()->col;
}

std::vector<Collider2D*> Physics2D::overlapColliderAll(const Collider2D& c) {
    PhysicsWorldImpl* w = world();
    if (!w || !PhysicsWorldImpl::inWorld(c))
        return {};
    const ColliderProxy* self = PhysicsWorldImpl::proxyOf(c);
    if (self->leaf == b2_nullNode)
        return {};
    // queryTouching appends and does not sort, so clearing before and sorting after are up to this
    // caller.
    w->tree.cand.clear();
    w->tree.queryTouching(*self, w->tree.cand);
    ColliderTree::sortByCreation(w->tree.cand);
    return ColliderTree::toColliders(w->tree.cand);
}

std::vector<RaycastHit2D> Physics2D::raycastAll(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    PhysicsWorldImpl* w = world();
    if (!w)
        return {};
    w->tree.raycast(origin, direction, distance, mask);
    return w->tree.hits;
}

RaycastHit2D Physics2D::raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    PhysicsWorldImpl* w = world();
    if (!w)
        return {};
    w->tree.raycast(origin, direction, distance, mask);
    // Every hit is gathered and sorted just to take the nearest, so this costs as much as
    // raycastAll.
    return w->tree.hits.empty() ? RaycastHit2D{} : w->tree.hits.front();
}

void Physics2D::syncTransforms() {
    if (g_world)
        g_world->impl().sync();
}

int Physics2D::colliderCount() {
    return g_world ? static_cast<int>(g_world->impl().all.size()) : 0;
}

uint64_t Physics2D::worldVersion() {
    return g_version;
}

}  // namespace eng
