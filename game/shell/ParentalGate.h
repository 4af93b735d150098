#pragma once
// A gate for grown-ups in front of everything that leaves the game (the store page, the website,
// the privacy page). A grown-up holds the button for three seconds, then types the answer to a sum
// written in words ("twenty-three plus fourteen") on a keypad, digit by digit; a wrong digit closes
// the gate. A child cannot read the sum, and random taps after a held button find the two-digit
// answer about once in a hundred tries, each try costing a three-second hold.
// On unless the stored setting "ParentalGate" is 0; when off, the action runs at once.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/Claims.h"

class ParentalGate : public eng::Component {
public:
    static eng::Ref<ParentalGate> instance;  // the gate of the present scene

    eng::Ref<eng::GameObject> panel;          // the whole gate, hidden until asked
    eng::Ref<eng::Button> holdButton;         // held for holdSeconds
    eng::Ref<eng::Image> holdFill;            // fills while the button is held
    eng::Ref<eng::GameObject> questionGroup;  // the sum and its answers, shown after the hold
    eng::Ref<eng::Text> question;
    eng::Ref<eng::Text> entry;                   // the digits typed so far
    std::vector<eng::Ref<eng::Button>> answers;  // the keypad: each key with a Text on a child
    eng::Ref<eng::Button> closeButton;
    float holdSeconds = 3.f;

    static bool Enabled();
    // Runs `action` once a grown-up has passed the gate (at once when the gate is off). Without a
    // gate in the scene nothing runs: leaving the game is never left unguarded.
    static void Ask(const std::string& what, std::function<void()> action);

    bool isOpen() const;
    int correctAnswer() const { return answer_; }
    // The digit on each key, in key order (tests read them to type the answer).
    const std::vector<int>& offered() const { return offered_; }
    bool questionShown() const;

    void awake() override;
    void start() override;
    void update() override;

private:
    void open(const std::string& what, std::function<void()> action);
    void close();
    void choose(int index);
    void showTyped();
    void cancel() { close(); }
    std::function<void()> pending_;
    std::string what_;
    float held_ = 0;
    int answer_ = 0;
    std::string typed_;
    std::vector<int> offered_;
    Claim screen_;  // held while the gate is open
};
