#pragma once
// Makes a character look alive: it blinks now and then, looks pleased (and says so when it sits
// down) when it is picked up or seated, and uses what its hands are given: food is eaten (a few
// bites, then it is back where it started: nothing is lost), a drink is sipped, an instrument is
// played with its sound. It only watches: the character's rules for seats, hands and the bar stay
// as they are, and it takes no claim. What it shows for a while it takes back when switched off.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/time/Routine.h"

// What a character does with this item when it is put into a hand.
enum class HandUseKind : int32_t { eat = 0, sip = 1, play = 2 };
template <>
struct eng::EnumNames<HandUseKind> {
    static const std::vector<std::pair<const char*, HandUseKind>>& values() {
        static const std::vector<std::pair<const char*, HandUseKind>> v{
            {"eat", HandUseKind::eat}, {"sip", HandUseKind::sip}, {"play", HandUseKind::play}};
        return v;
    }
};

class HandUse : public eng::Component {
public:
    HandUseKind use = HandUseKind::eat;
    std::shared_ptr<eng::AudioClip> sound;  // a bite, a sip, the instrument's tune
};

class CharacterLife : public eng::Component {
public:
    eng::Ref<eng::GameObject> blinkFace;  // closed eyes
    eng::Ref<eng::GameObject> happyFace;  // the pleased face
    std::shared_ptr<eng::AudioClip> happyVoice;
    float blinkEvery = 3.5f;  // seconds between blinks, on average
    float pleasedFor = 1.2f;  // seconds the pleased face shows

    bool looksPleased() const;
    // How many things its hands have used (eaten, sipped, played) since the room opened.
    int used() const { return used_; }

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    eng::Routine blinking();
    eng::Routine pleased(float seconds);
    eng::Routine useInHand(eng::Ref<eng::GameObject> item);
    void showFace(eng::GameObject* face, bool on);
    float nextRandom();
    bool stillInHand(const eng::Ref<eng::GameObject>& item) const;  // in [0, 1): its own sequence, so the game's random draws stay as they were

    std::vector<eng::Ref<eng::GameObject>> inHands_;  // per hand, what it held at the last frame
    eng::Ref<eng::Transform> seat_;                   // the point it sat on at the last frame
    bool held_ = false;
    bool primed_ = false;
    int pleasedShows_ = 0;
    int used_ = 0;
    uint32_t seed_ = 1;
};
