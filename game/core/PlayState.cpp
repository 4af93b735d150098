/*
 * Stores the shared values and claim counts per play state. Static declarations add a factory to
 * one list, and each new PlayState runs them all in order, so a value's index in that list is also
 * its slot number. Reads and claims go through current(), which picks the live state or a
 * stand-by. Serials tie each claim token to the state it was taken in.
 */
#include "game/core/PlayState.h"

#include "engine/scene/StateDump.h"
#include "game/core/Claims.h"

namespace play {

namespace {
// A function-local static is built on first use, so declarations from other files' static set-up
// can run in any order.
std::vector<Declared>& declared() {
    static std::vector<Declared> d;
    return d;
}
}  // namespace

size_t declare(Declared d) {
    declared().push_back(std::move(d));
    return declared().size() - 1;
}

void dumpAs(const std::string& name, std::function<eng::Json()> read) {
    eng::StateDump::registerStatic(name, std::move(read));
}

eng::Json dumpValue(const eng::Vec3& v) { return eng::Json::array({v.x, v.y, v.z}); }

eng::Json dumpValue(const eng::Ref<eng::GameObject>& v) {
    const eng::GameObject* g = v.get();
    return g ? eng::Json(eng::StateDump::pathOf(*g)) : eng::Json(nullptr);
}

}  // namespace play

namespace {
// Starts at 1 because a token's serial of 0 means it holds nothing.
uint64_t g_nextSerial = 1;
}

PlayState* PlayState::live_ = nullptr;

PlayState::PlayState() : serial_(g_nextSerial++) {
    for (const play::Declared& d : play::declared()) slots_.push_back(d.make());
    live_ = this;
}

PlayState::~PlayState() {
    // A newer state may already have taken over; destroying the older one must not clear it.
    if (live_ == this) live_ = nullptr;
}

PlayState& PlayState::current() {
    if (live_) return *live_;
    // Values declared after a stand-by state was made get their slots the next time it is needed.
    static std::unique_ptr<PlayState> standBy;
    if (!standBy || standBy->slots_.size() != play::declared().size()) {
        standBy.reset(new PlayState());
        live_ = nullptr;  // the stand-by state is never the running engine's
    }
    return *standBy;
}

// ---------------- claims ----------------

Claim Claim::take(ClaimKind kind) {
    Claim c;
    c.hold(kind);
    return c;
}

void Claim::hold(ClaimKind kind) {
    // A token holding Pan ignores hold(UI) and stays Pan.
    if (held()) return;
    PlayState& s = PlayState::current();
    kind_ = kind;
    serial_ = s.serial();
    ++s.claims_[int(kind)];
}

void Claim::release() {
    if (!held()) return;
    // A token that outlived its engine's play state has nothing left to release.
    PlayState& s = PlayState::current();
    // With two Pan tokens the count goes 2 to 1 and the flag stays true until the second release.
    if (s.serial() == serial_ && s.claims_[int(kind_)] > 0) --s.claims_[int(kind_)];
    serial_ = 0;
}

Claim::Claim(Claim&& o) noexcept : kind_(o.kind_), serial_(o.serial_) { o.serial_ = 0; }

Claim& Claim::operator=(Claim&& o) noexcept {
    if (this != &o) {
        release();
        kind_ = o.kind_;
        serial_ = o.serial_;
        o.serial_ = 0;
    }
    return *this;
}

ClaimFlag::ClaimFlag(ClaimKind k, const char* name) : kind_(k), name_(name) {
    play::dumpAs(name, [k] { return eng::Json(PlayState::current().claimCount(k) > 0); });
}

ENG_REGISTER_SYSTEM(PlayState);
