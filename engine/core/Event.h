#pragma once
// Multicast events. A listener is an owner object and one of its methods (or a callable bound to an
// owner). Raising calls a snapshot of the listeners: subscribing or unsubscribing inside a raise
// affects the next raise. Listeners whose owner has been destroyed are skipped and dropped.
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

template <class... Args>
class Event {
public:
    // Subscribe a member function of an engine object.
    template <class C>
    void add(C* owner, void (C::*method)(Args...)) {
        Ref<C> ref(owner);
        Listener l{owner->id(), keyOf(method), [ref, method](Args... a) {
                       if (C* c = ref.get()) (c->*method)(a...);
                   }};
        listeners_.push_back(std::move(l));
    }
    template <class C>
    void remove(C* owner, void (C::*method)(Args...)) {
        Key k = keyOf(method);
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if (it->owner == owner->id() && it->key == k) {
                listeners_.erase(it);
                return;
            }
        }
    }
    // Subscribe a callable bound to an owner; `tag` identifies it for remove().
    void add(const Object* owner, int tag, std::function<void(Args...)> fn) {
        Key k{};
        std::memcpy(k.bytes, &tag, sizeof(tag));
        k.bytes[sizeof(k.bytes) - 1] = 1;  // never equal to a method key
        listeners_.push_back({owner->id(), k, std::move(fn)});
    }
    void remove(const Object* owner, int tag) {
        Key k{};
        std::memcpy(k.bytes, &tag, sizeof(tag));
        k.bytes[sizeof(k.bytes) - 1] = 1;
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if (it->owner == owner->id() && it->key == k) {
                listeners_.erase(it);
                return;
            }
        }
    }

    void raise(Args... args) {
        if (listeners_.empty()) return;
        auto snapshot = listeners_;
        bool pruned = false;
        for (auto& l : snapshot) {
            if (!ObjectTable::get(l.owner)) {
                pruned = true;
                continue;
            }
            l.fn(args...);
        }
        if (pruned) prune();
    }
    void operator()(Args... args) { raise(args...); }

    bool hasListeners() const {
        for (auto& l : listeners_)
            if (ObjectTable::get(l.owner)) return true;
        return false;
    }
    size_t listenerCount() const { return listeners_.size(); }
    void clear() { listeners_.clear(); }

private:
    struct Key {
        unsigned char bytes[sizeof(void (Object::*)()) + 1] = {};
        bool operator==(const Key& o) const { return std::memcmp(bytes, o.bytes, sizeof(bytes)) == 0; }
    };
    struct Listener {
        ObjectId owner;
        Key key;
        std::function<void(Args...)> fn;
    };
    template <class M>
    static Key keyOf(M method) {
        static_assert(sizeof(M) <= sizeof(Key::bytes) - 1);
        Key k{};
        std::memcpy(k.bytes, &method, sizeof(M));
        return k;
    }
    void prune() {
        std::erase_if(listeners_, [](const Listener& l) { return !ObjectTable::get(l.owner); });
    }
    std::vector<Listener> listeners_;
};

}  // namespace eng
