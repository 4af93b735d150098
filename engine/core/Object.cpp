/*
 * Gives each object a slot-and-generation id and resolves ids back to pointers. After kill, get
 * reads null while lookupAny still finds the object; release then retires the id and frees the
 * slot for reuse. Object's constructor and destructor drive add and release, while markDead calls
 * kill in between.
 */
#include "engine/core/Object.h"

namespace eng {
namespace {
struct Slot {
    Object* obj = nullptr;
    uint32_t generation = 1;
    bool live = false;
};
struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 is the null slot
    std::vector<uint32_t> freeList;
    size_t live = 0;
};
// Never destroyed: objects held by other statics (cached templates, persistent objects) may be
// released at exit after this table would have been, whatever the order of static destruction.
Table& table() {
    static Table* t = new Table();
    return *t;
}
}  // namespace

ObjectId ObjectTable::add(Object* obj) {
    Table& t = table();
    uint32_t idx;
    if (!t.freeList.empty()) {
        idx = t.freeList.back();
        t.freeList.pop_back();
    } else {
        idx = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    // Taken after the push, which may move the slots in memory.
    Slot& s = t.slots[idx];
    s.obj = obj;
    s.live = true;
    ++t.live;
    return {idx, s.generation};
}

void ObjectTable::kill(ObjectId id) {
    Table& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return;
    Slot& s = t.slots[id.index];
    // The live check keeps a repeated kill from lowering the count twice.
    if (s.generation != id.generation || !s.live) return;
    s.live = false;
    --t.live;
}

void ObjectTable::release(ObjectId id) {
    Table& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return;
    Slot& s = t.slots[id.index];
    if (s.generation != id.generation) return;
    // An object deleted without a kill is still counted, so it is taken off here.
    if (s.live) --t.live;
    s.live = false;
    s.obj = nullptr;
    // Outdates every id given for this slot: after {3, 1} is released, the slot's next object gets
    // {3, 2}. A second release of the old id fails the check above, so the slot can't enter the
    // free list twice.
    ++s.generation;
    t.freeList.push_back(id.index);
}

Object* ObjectTable::get(ObjectId id) {
    Table& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    if (s.generation != id.generation || !s.live) return nullptr;
    return s.obj;
}

Object* ObjectTable::lookupAny(ObjectId id) {
    Table& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    if (s.generation != id.generation) return nullptr;
    return s.obj;
}

size_t ObjectTable::liveCount() { return table().live; }

Object::Object() { id_ = ObjectTable::add(this); }
// Runs after derived destructors, so lookupAny still resolves the id during them.
Object::~Object() { ObjectTable::release(id_); }

}  // namespace eng
