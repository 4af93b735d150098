#pragma once
// Identity of engine objects (scene objects and components) and handles that read as null once
// their target is destroyed.
#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

// A slot index and a generation. Index 0 is never used, so a default id is null.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool isNull() const { return index == 0; }
    constexpr bool operator==(const ObjectId&) const = default;
};

class Object;

// Process-wide table of live objects. An object takes a slot when it is created and marks the slot
// dead when it is destroyed (at once, even though memory is released at the end of the frame).
class ObjectTable {
public:
    static ObjectId add(Object* obj);
    static void kill(ObjectId id);  // handles read null from now on
    static void release(ObjectId id);  // the object's memory is gone; the slot can be reused
    static Object* get(ObjectId id);
    // The object even when destroy was requested, until its memory is released.
    static Object* lookupAny(ObjectId id);
    static size_t liveCount();
};

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectId id() const { return id_; }
    // False once destroy was requested; such an object takes part in nothing.
    bool alive() const { return ObjectTable::get(id_) == this; }

protected:
    void markDead() { ObjectTable::kill(id_); }

private:
    ObjectId id_;
};

// A weak handle. Reads as null once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) id_ = static_cast<const Object*>(p)->id();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : id_(o.id()) {}

    // A Ref<T> is only ever made from a T (or from a Ref of a type derived from T), and the slot's
    // generation names that very object, so the downcast needs no run-time type check.
    T* get() const {
        Object* o = ObjectTable::get(id_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

private:
    ObjectId id_;
};

}  // namespace eng

template <class T>
struct std::hash<eng::Ref<T>> {
    size_t operator()(const eng::Ref<T>& r) const noexcept {
        return (size_t(r.id().index) << 32) ^ r.id().generation;
    }
};
