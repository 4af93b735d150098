#pragma once
// The play state: every value the game shares between components or keeps across scenes (the
// shared record, what the mover holds, the claim counts, the loading screens' targets, ...).
//
// Each value is declared once, where it belongs, as a static PlayValue:
//     static PlayValue<std::string> sceneName;                       // LoadingMenuScene.h
//     PlayValue<std::string> LoadingMenuScene::sceneName{"LoadingMenuScene.sceneName", ""};
// and reads and writes like the value itself. Its storage lives in the PlayState of the running
// engine (an engine system), so every engine starts from the declared initial values: a test, a
// replay or a second engine in the same process never sees the last one's state. A value declared
// with a name is listed under it in the state dump's "statics"; NotDumped keeps it out.
// Outside a running engine (static set-up, tools) values live in a stand-by state of their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace play {

// How a value appears in the dump. Overload for new types next to them.
inline eng::Json dumpValue(bool v) { return eng::Json(v); }
inline eng::Json dumpValue(int v) { return eng::Json(v); }
inline eng::Json dumpValue(float v) { return eng::Json(v); }
inline eng::Json dumpValue(const std::string& v) { return eng::Json(v); }
eng::Json dumpValue(const eng::Vec3& v);
eng::Json dumpValue(const eng::Ref<eng::GameObject>& v);

struct Slot {
    virtual ~Slot() = default;
};
template <class T>
struct SlotOf final : Slot {
    explicit SlotOf(T v) : value(std::move(v)) {}
    T value;
};

// The declared values, in declaration order: how to make each one's fresh storage.
struct Declared {
    std::function<std::unique_ptr<Slot>()> make;
};
size_t declare(Declared d);
// Lists a value in the dump's "statics" (the dump reads it from the running engine's state).
void dumpAs(const std::string& name, std::function<eng::Json()> read);

}  // namespace play

enum class ClaimKind : uint8_t { Drag, Pan, UI };
inline constexpr int kClaimKinds = 3;

class PlayState final : public eng::EngineSystem {
public:
    PlayState();
    ~PlayState() override;

    // The running engine's play state (or the stand-by one outside an engine).
    static PlayState& current();

    play::Slot& slot(size_t index) { return *slots_[index]; }
    uint64_t serial() const { return serial_; }
    int claimCount(ClaimKind k) const { return claims_[int(k)]; }

private:
    friend class Claim;
    static PlayState* live_;
    std::vector<std::unique_ptr<play::Slot>> slots_;
    int claims_[kClaimKinds] = {};
    uint64_t serial_;
};

struct NotDumpedTag {};
inline constexpr NotDumpedTag NotDumped{};

template <class T>
class PlayValue {
public:
    PlayValue(const char* name, T initial) : index_(declareWith(std::move(initial))) {
        size_t i = index_;
        play::dumpAs(name, [i] { return play::dumpValue(static_cast<const T&>(valueAt(i))); });
    }
    PlayValue(const char*, T initial, NotDumpedTag) : index_(declareWith(std::move(initial))) {}
    PlayValue(const PlayValue&) = delete;
    PlayValue& operator=(const PlayValue&) = delete;

    T& value() const { return valueAt(index_); }
    operator T&() const { return value(); }
    T& operator*() const { return value(); }
    T* operator->() const { return &value(); }
    template <class U>
        requires std::is_assignable_v<T&, U&&>
    PlayValue& operator=(U&& v) {
        value() = std::forward<U>(v);
        return *this;
    }
    explicit operator bool() const
        requires(!std::is_same_v<T, bool> && std::is_constructible_v<bool, const T&>)
    {
        return bool(value());
    }
    // Handles read as handles: `ItemMover::selectedItem.get()`.
    auto get() const
        requires requires(T& t) { t.get(); }
    {
        return value().get();
    }

private:
    static T& valueAt(size_t i) { return static_cast<play::SlotOf<T>&>(PlayState::current().slot(i)).value; }
    static size_t declareWith(T initial) {
        return play::declare({[initial] { return std::unique_ptr<play::Slot>(new play::SlotOf<T>(initial)); }});
    }
    size_t index_;
};
