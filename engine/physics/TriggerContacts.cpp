/*
 * Finds the pairs of touching colliders that involve a trigger and tells both objects when a
 * contact begins, lasts or ends. Each step builds a sorted list of current pairs, merges it with
 * the previous step's list to sort them into ended, began and stayed, and then runs the callbacks
 * in that order. Callbacks may disable or destroy colliders, so contacts hold ids that are looked
 * up again before use. Contacts ended outside the merge go through endContactsOf and wait in
 * pendingExits_.
 */
#include "engine/physics/TriggerContacts.h"

#include <algorithm>

#include "engine/core/Callbacks.h"
#include "engine/core/GameObject.h"

namespace eng::physics_detail {

namespace {
// The collider a contact names, while its memory lasts (the id's generation makes it exact).
Collider2D* lookup(ObjectId id) {
    return static_cast<Collider2D*>(ObjectTable::lookupAny(id));
}
// Stricter than lookup(): a disabled or destroyed collider can still be found by id, but must not
// get enter or stay.
bool live(Collider2D* c) {
    return c && c->inPhysicsWorld() && c->alive();
}
}  // namespace

// remove_if keeps the remaining contacts in order, which the merge and the binary search in step()
// depend on.
void TriggerContacts::endContactsOf(uint64_t ci) {
    auto it = std::remove_if(contacts_.begin(), contacts_.end(), [&](const Contact& k) {
        if (k.ia != ci && k.ib != ci)
            return false;
        // A contact whose enter was never delivered ends silently, so no object gets an exit
        // without an enter.
        if (k.announced)
            pendingExits_.push_back(k);
        return true;
    });
    contacts_.erase(it, contacts_.end());
}

void TriggerContacts::deliverExit(const Contact& k) {
    // Uses lookup() and not live(), because an exit commonly names a collider that has just been
    // switched off.
    Collider2D* a = lookup(k.a);
    Collider2D* b = lookup(k.b);
    if (!a || !b)
        return;  // one side's memory is gone: nothing to hand over
    callEnabledComponents(
        a->gameObject(), [b](Component& c) { c.onTriggerExit2D(*b); }, deliverIds_);
    callEnabledComponents(
        b->gameObject(), [a](Component& c) { c.onTriggerExit2D(*a); }, deliverIds_);
}

void TriggerContacts::deliverPendingExits() {
    // Exit callbacks can end further contacts, which are handled in another round. The limit of 16
    // rounds stops callbacks that keep ending contacts from looping forever; what is left stays
    // queued for the next call.
    for (int guard = 0; guard < 16 && !pendingExits_.empty(); ++guard) {
        exitBatch_.clear();
        // Swapped out first because callbacks may append to pendingExits_, which would invalidate
        // a loop over it.
        exitBatch_.swap(pendingExits_);
        for (const Contact& k : exitBatch_) deliverExit(k);
    }
    exitBatch_.clear();
}

void TriggerContacts::find(const ColliderTree& tree, const std::vector<ColliderProxy*>& triggers) {
    found_.clear();
    for (ColliderProxy* p : triggers) {
        touching_.clear();
        tree.queryTouching(*p, touching_);
        const GameObject* self = &p->col->gameObject();
        for (ColliderProxy* q : touching_) {
            if (&q->col->gameObject() == self)
                continue;
            Collider2D* x = p->col;
            Collider2D* y = q->col;
            // The earlier created collider goes first, so a pair has one key whichever side found
            // it. Triggers 3 and 7 find each other, both entries become (3, 7), and the unique
            // pass below drops one.
            if (y->creationIndex() < x->creationIndex())
                std::swap(x, y);
            found_.push_back({x->creationIndex(), y->creationIndex(), x->id(), y->id(), false});
        }
    }
    std::sort(found_.begin(), found_.end());
    found_.erase(
        std::unique(found_.begin(), found_.end(), [](const Contact& a, const Contact& b) { return a.sameAs(b); }),
        found_.end());
}

void TriggerContacts::step(const ColliderTree& tree, const std::vector<ColliderProxy*>& triggers) {
    find(tree, triggers);
    began_.clear();
    stayed_.clear();
    ended_.clear();
    size_t i = 0, j = 0;
    // Walks both sorted lists together. With old pairs (1,2), (3,4) and found pairs (3,4), (5,6),
    // the first has ended, (3,4) stayed and (5,6) began.
    while (i < contacts_.size() || j < found_.size()) {
        if (j == found_.size() || (i < contacts_.size() && contacts_[i] < found_[j])) {
            ended_.push_back(contacts_[i++]);
        } else if (i == contacts_.size() || found_[j] < contacts_[i]) {
            began_.push_back(found_[j++]);
        } else {
            // Found pairs start unannounced, so the flag must be carried over or the later exit
            // would be suppressed.
            found_[j].announced = contacts_[i].announced;
            stayed_.push_back(found_[j]);
            ++i;
            ++j;
        }
    }
    // Done before any callback, so an endContactsOf call from a callback edits the current list.
    // The loops below run over separate copies and are not disturbed.
    contacts_.swap(found_);

    for (const Contact& k : ended_)
        if (k.announced)
            deliverExit(k);
    for (const Contact& k : began_) {
        Collider2D* a = lookup(k.a);
        Collider2D* b = lookup(k.b);
        if (!live(a) || !live(b))
            continue;  // ended by an earlier callback of this step
        // Both colliders may be live again after being switched off and on by a callback, yet this
        // contact was removed then; only a pair still listed gets its enter.
        auto it = std::lower_bound(contacts_.begin(), contacts_.end(), k);
        if (it == contacts_.end() || !it->sameAs(k))
            continue;
        // Set before the callbacks, so that if one of them ends the contact, endContactsOf queues
        // the matching exit.
        it->announced = true;
        callEnabledComponents(
            a->gameObject(), [b](Component& c) { c.onTriggerEnter2D(*b); }, deliverIds_);
        callEnabledComponents(
            b->gameObject(), [a](Component& c) { c.onTriggerEnter2D(*a); }, deliverIds_);
    }
    for (const Contact& k : stayed_) {
        Collider2D* a = lookup(k.a);
        Collider2D* b = lookup(k.b);
        if (!live(a) || !live(b))
            continue;
        callEnabledComponents(
            a->gameObject(), [b](Component& c) { c.onTriggerStay2D(*b); }, deliverIds_);
        // Checked again because the first side's callbacks may have disabled or destroyed either
        // collider.
        if (live(a) && live(b))
            callEnabledComponents(
                b->gameObject(), [a](Component& c) { c.onTriggerStay2D(*a); }, deliverIds_);
    }
}

}  // namespace eng::physics_detail
