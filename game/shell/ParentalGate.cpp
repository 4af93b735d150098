/*
 * Puts a held button and a sum between a caller and its action. Ask runs the action directly when
 * the gate is switched off, otherwise it hands it to the scene's instance, where open stores it,
 * makes up the sum and claims the screen. After that update times the hold and reveals the
 * question, and choose checks the keys. Cancelling, a wrong digit and success all end in close,
 * which drops the stored action and releases the claim.
 */
#include "game/shell/ParentalGate.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/services/Settings.h"
#include "engine/time/Time.h"
#include "game/shell/BackPress.h"
#include "game/shell/SoundManager.h"

eng::Ref<ParentalGate> ParentalGate::instance;

namespace {

const char* const kOnes[] = {"zero",    "one",     "two",       "three",    "four",    "five",   "six",
                             "seven",   "eight",   "nine",      "ten",      "eleven",  "twelve", "thirteen",
                             "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};
const char* const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// 0 to 99 in words: "seven", "fourteen", "thirty", "forty-two".
std::string inWords(int n) {
    // The first table covers 0 to 19. Above that 42 gives "forty" from 42 / 10 and "-two" from 42
    // % 10, while 30 has no remainder and stays "thirty". Beyond 99 the index would leave the tens
    // table.
    if (n < 20) return kOnes[n];
    std::string w = kTens[n / 10];
    if (n % 10) w += std::string("-") + kOnes[n % 10];
    return w;
}

}  // namespace

bool ParentalGate::Enabled() { return eng::Settings::shared().getInt("ParentalGate", 1) != 0; }

void ParentalGate::Ask(const std::string& what, std::function<void()> action) {
    if (!action) return;
    if (!Enabled()) {
        action();
        return;
    }
    ParentalGate* gate = instance.get();
    if (!gate) {
        eng::Log::warning("parental gate: none in this scene; \"" + what + "\" is not opened");
        return;
    }
    gate->open(what, std::move(action));
}

void ParentalGate::awake() { instance = this; }

void ParentalGate::start() {
    // A gate that was already asked before its start has a pending action and must stay visible.
    if (eng::GameObject* p = panel.get(); p && !pending_) p->setActive(false);
    for (size_t i = 0; i < answers.size(); ++i) {
        eng::Button* b = answers[i].get();
        if (!b) continue;
        int index = static_cast<int>(i);
        b->onClick.add(this, index, [ref = eng::Ref<ParentalGate>(this), index] {
            if (ParentalGate* g = ref.get()) g->choose(index);
        });
    }
    if (eng::Button* b = closeButton.get()) b->onClick.add(this, &ParentalGate::cancel);
}

bool ParentalGate::isOpen() const {
    eng::GameObject* p = panel.get();
    return p && p->activeSelf();
}

bool ParentalGate::questionShown() const {
    eng::GameObject* q = questionGroup.get();
    return q && q->activeInHierarchy();
}

void ParentalGate::open(const std::string& what, std::function<void()> action) {
    // A second request while the gate is open is dropped, so the first action and its sum stay in
    // place.
    if (isOpen()) return;
    pending_ = std::move(action);
    what_ = what;
    held_ = 0;
    // Two numbers from 11 to 44: the answer always has two digits (22 to 88).
    int a = eng::Random::range(11, 45), b = eng::Random::range(11, 45);
    answer_ = a + b;
    typed_.clear();
    // The keypad reads 1 to 9, then 0, in key order.
    offered_.clear();
    // Ten keys give 1 to 9 and then (9 + 1) % 10 = 0; choose looks the digit up here by key index.
    for (size_t i = 0; i < answers.size(); ++i) offered_.push_back(int((i + 1) % 10));
    if (eng::Text* q = question.get()) q->text = "What is " + inWords(a) + " plus " + inWords(b) + "?";
    for (size_t i = 0; i < answers.size(); ++i) {
        eng::Button* btn = answers[i].get();
        eng::Text* label = btn ? btn->getComponentInChildren<eng::Text>(true) : nullptr;
        if (label) label->text = std::to_string(offered_[i]);
    }
    showTyped();
    if (eng::Image* f = holdFill.get()) f->setFillAmount(0);
    if (eng::GameObject* q = questionGroup.get()) q->setActive(false);
    if (eng::Button* h = holdButton.get()) h->gameObject().setActive(true);
    if (eng::GameObject* p = panel.get()) p->setActive(true);
    screen_.hold(ClaimKind::UI);
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->PopUpOpen);
}

void ParentalGate::close() {
    if (eng::GameObject* p = panel.get()) p->setActive(false);
    pending_ = nullptr;
    screen_.release();
}

void ParentalGate::update() {
    if (!isOpen()) return;
    if (BackPress::Released()) {  // the back key closes the gate, as its close button does
        BackPress::Take();
        cancel();
        return;
    }
    if (questionShown()) return;
    eng::Button* h = holdButton.get();
    if (!h) return;
    // Real time: the gate may open over a paused game.
    held_ = h->pressed() ? held_ + eng::Time::unscaledDeltaTime() : 0.f;
    // The lower bound keeps the division valid when holdSeconds is set to zero.
    if (eng::Image* f = holdFill.get()) f->setFillAmount(held_ / std::max(0.01f, holdSeconds));
    if (held_ < holdSeconds) return;
    h->gameObject().setActive(false);
    if (eng::GameObject* q = questionGroup.get()) q->setActive(true);
}

void ParentalGate::showTyped() {
    eng::Text* e = entry.get();
    if (!e) return;
    std::string shown;
    // Two places are drawn, matching the two-digit answer: "_ _" at first, then "3 _" after a 3.
    for (size_t i = 0; i < 2; ++i) {
        if (i) shown += ' ';
        shown += i < typed_.size() ? typed_[i] : '_';
    }
    e->text = shown;
}

void ParentalGate::choose(int index) {
    if (!isOpen() || !questionShown() || index < 0 || index >= static_cast<int>(offered_.size())) return;
    const std::string answer = std::to_string(answer_);
    typed_ += char('0' + offered_[size_t(index)]);
    // Compares only as many digits as are typed. For 23 + 14 = 37, a first 3 matches and waits for
    // more, while a first 4 closes the gate without a second try.
    if (answer.compare(0, typed_.size(), typed_) != 0) {
        close();
        eng::Log::info("parental gate: wrong answer; \"" + what_ + "\" is not opened");
        return;
    }
    showTyped();
    if (typed_.size() < answer.size()) return;
    // Copied before close, which empties pending_. The action runs last, when the panel is hidden
    // and the claim released, so it may itself ask the gate again.
    auto action = pending_;
    close();
    if (action) action();
}

ENG_COMPONENT(ParentalGate, "ParentalGate", [](auto& t) {
    t.field("panel", &ParentalGate::panel);
    t.field("holdButton", &ParentalGate::holdButton);
    t.field("holdFill", &ParentalGate::holdFill);
    t.field("questionGroup", &ParentalGate::questionGroup);
    t.field("question", &ParentalGate::question);
    t.field("entry", &ParentalGate::entry);
    t.field("answers", &ParentalGate::answers);
    t.field("closeButton", &ParentalGate::closeButton);
    t.field("holdSeconds", &ParentalGate::holdSeconds);
});
