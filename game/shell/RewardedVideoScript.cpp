/*
 * Sells locked item slots for a watched video: a tap on a slot's video button stops the game and
 * opens a question, and the answer leads to an advert, a note or back to the game. The pressed
 * button's index is kept in one field, and the popups' handlers and the advert's callbacks find
 * their button through it. A reward is stored under the button object's name, and the next start
 * of the scene reads it back to open the slot again. Game time and the screen claim follow the
 * popups, so each path that closes one has to leave both in order.
 */
#include "game/shell/RewardedVideoScript.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/Settings.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/core/GameManager.h"
#include "game/items/Interactable.h"
#include "game/items/ItemMover.h"
#include "game/shell/MobAdsNetwork.h"
#include "game/shell/BackPress.h"
#include "game/shell/SoundManager.h"

eng::Ref<RewardedVideoScript> RewardedVideoScript::instance;

namespace {
constexpr eng::Color kWhite{1, 1, 1, 1};

void setActive(const eng::Ref<eng::GameObject>& g, bool on) {
    if (eng::GameObject* o = g.get()) o->setActive(on);
}

// The picture of a slot or of its first child: a UI image or a sprite.
void whiten(eng::GameObject* g) {
    // Null is accepted because firstChild() returns it for a slot without children.
    if (!g) return;
    if (auto* im = g->getComponent<eng::Image>()) im->color = kWhite;
    if (auto* sr = g->getComponent<eng::SpriteRenderer>()) sr->color = kWhite;
}

eng::GameObject* firstChild(eng::GameObject* g) {
    if (!g) return nullptr;
    // A child already marked for destruction can still be in the list, so it is passed over.
    for (auto& c : g->childObjects())
        if (!c->destroyRequested()) return c.get();
    return nullptr;
}

// The unlocked state of a slot: full colour on it and its first child, a button that answers and
// an item that may be dragged. Parts a slot does not have are skipped.
void enableSlot(eng::GameObject* slot) {
    if (!slot) return;
    whiten(slot);
    whiten(firstChild(slot));
    if (auto* b = slot->getComponent<eng::Button>()) b->interactable = true;
    if (auto* it = slot->getComponent<Interactable>()) it->isAllowToDrag = true;
}
// The popups' buttons click like every other button of the game.
void click() {
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->buttonClick);
}
}  // namespace

void RewardedVideoScript::awake() {
    instance = this;
    // The popups' buttons call these by name (ButtonActions' message).
    registerInvokable("YesPressed", [this] { YesPressed(); });
    registerInvokable("NoPressed", [this] { NoPressed(); });
    registerInvokable("OkButtonPressedForRewardedVideoNotAvailable", [this] { OkButtonPressedForRewardedVideoNotAvailable(); });
    registerInvokable("OKButtonPressedForNoInternet", [this] { OKButtonPressedForNoInternet(); });
}

// Null for an index outside the list, or for an entry whose object is gone; callers test for it.
// With three buttons, 0 to 2 are valid and -1 or 3 give null.
eng::GameObject* RewardedVideoScript::button(int i) const {
    return i >= 0 && size_t(i) < videoAdButton.size() ? videoAdButton[size_t(i)].get() : nullptr;
}

void RewardedVideoScript::start() {
    instance = this;
    for (size_t i = 0; i < videoAdButton.size(); ++i) {
        eng::GameObject* b = videoAdButton[i].get();
        if (!b) continue;
        // The position in the list becomes the button's index, so the third entry reports 2 when
        // pressed and button(2) finds it again.
        if (auto* v = b->getComponent<VideoAdButton>()) v->index = int(i);
        // The object's name is the storage key: renaming a button in the scene forgets its unlock,
        // and two buttons with one name would share it.
        if (eng::Settings::shared().getInt(b->name) == 1) showUnlocked(*b);
    }
}

// The back key answers an open popup as its own button would: "no" to the question, "ok" to a note.
void RewardedVideoScript::update() {
    auto shown = [](const eng::Ref<eng::GameObject>& g) {
        eng::GameObject* o = g.get();
        return o && o->activeInHierarchy();
    };
    syncScreen();  // the scene may show a popup of its own (no internet)
    bool any = shown(videoAdPopUp) || shown(RewardedVideoNotAvailablePopUp) || shown(NoInternetPopUp);
    // The back key is taken only while a popup is open; otherwise it is left for others.
    if (!any || !BackPress::Released()) return;
    BackPress::Take();
    if (shown(videoAdPopUp)) NoPressed();
    if (shown(RewardedVideoNotAvailablePopUp)) OkButtonPressedForRewardedVideoNotAvailable();
    if (shown(NoInternetPopUp)) OKButtonPressedForNoInternet();
}

// The claim is worked out from the popups' present state, not from counted openings, so repeated
// calls do no harm. Methods here that show or hide a popup end with this call, so the claim
// changes in the same frame.
void RewardedVideoScript::syncScreen() {
    auto shown = [](const eng::Ref<eng::GameObject>& g) {
        eng::GameObject* o = g.get();
        return o && o->activeSelf();
    };
    if (shown(videoAdPopUp) || shown(RewardedVideoNotAvailablePopUp) || shown(NoInternetPopUp))
        screen_.hold(ClaimKind::UI);
    else
        screen_.release();
}

// The question holds the game still; a scene left while it is open must not leave the next one frozen.
void RewardedVideoScript::onDestroy() {
    eng::GameObject* ask = videoAdPopUp.get();
    if (ask && ask->activeInHierarchy()) eng::Time::setTimeScale(1);
}

// Restores an earlier reward without effect, sound or a new write to the settings.
void RewardedVideoScript::showUnlocked(eng::GameObject& videoButton) {
    videoButton.setActive(false);
    eng::Transform* slot = videoButton.transform().parent();
    enableSlot(slot ? &slot->gameObject() : nullptr);
}

void RewardedVideoScript::VideoAdButtonPressed(int index) {
    eng::Time::setTimeScale(0);
    // The popups' handlers take no argument, so the index must be kept here for them.
    buttonIndex = index;
    if (eng::GameObject* b = button(index)) b->setActive(false);
    setActive(videoAdPopUp, true);
    syncScreen();
}

// Time runs again before the advert is asked for, but the question stays open, and with it the
// screen claim, until one of the three outcomes closes it.
void RewardedVideoScript::YesPressed() {
    click();
    eng::Time::setTimeScale(1);
    ShowRewardedAd();
}

void RewardedVideoScript::ShowRewardedAd() {
    eng::Log::debug("Rewarded video asked for");
    MobAdsNetwork* ads = MobAdsNetwork::instance.get();
    // The callbacks come in a later frame, when this component may be gone, so they keep a Ref and
    // look it up again instead of using a bare pointer.
    eng::Ref<RewardedVideoScript> self(this);
    if (!ads) {
        RewardFailed();
        return;
    }
    // A video closed before its end leaves the item locked, and its button comes back to try again.
    ads->ShowRewardedAd(
        [self] {
            if (RewardedVideoScript* r = self.get()) r->RewardSuccessfull();
        },
        [self] {
            if (RewardedVideoScript* r = self.get()) r->RewardFailed();
        },
        [self] {
            RewardedVideoScript* r = self.get();
            if (!r) return;
            setActive(r->videoAdPopUp, false);
            if (eng::GameObject* b = r->button(r->buttonIndex)) b->setActive(true);
            r->syncScreen();
        });
}

void RewardedVideoScript::NoPressed() {
    click();
    eng::Time::setTimeScale(1);
    setActive(videoAdPopUp, false);
    if (eng::GameObject* b = button(buttonIndex)) b->setActive(true);
    syncScreen();
}

// The video button is not shown again: it has been hidden since the press, which matches what
// showUnlocked() sets up at the next start.
void RewardedVideoScript::RewardSuccessfull() {
    eng::Log::debug("Reward given");
    setActive(videoAdPopUp, false);
    UnlockItems();
    syncScreen();
}

void RewardedVideoScript::UnlockItems() {
    eng::GameObject* b = button(buttonIndex);
    if (!b) return;
    eng::Settings::shared().setInt(b->name, 1);
    // Saved at once, so the reward does not depend on a later save.
    eng::Settings::shared().save();
    eng::Transform* slot = b->transform().parent();
    enableSlot(slot ? &slot->gameObject() : nullptr);
    if (eng::ParticleSystem* ps = taskCompletePS.get()) {
        // One effect serves all the slots, so it is moved to the unlocked one before it plays.
        if (slot) ps->transform().setPosition(slot->position());
        ps->play();
    }
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->WoringComplete);
}

// Only swaps the question for the note; the video button comes back when the note's own button is
// pressed.
void RewardedVideoScript::RewardFailed() {
    eng::Log::debug("Reward failed");
    setActive(videoAdPopUp, false);
    setActive(RewardedVideoNotAvailablePopUp, true);
    syncScreen();
}

void RewardedVideoScript::OkButtonPressedForRewardedVideoNotAvailable() {
    click();
    eng::Time::setTimeScale(1);
    setActive(RewardedVideoNotAvailablePopUp, false);
    if (eng::GameObject* b = button(buttonIndex)) b->setActive(true);
    syncScreen();
}

void RewardedVideoScript::OKButtonPressedForNoInternet() {
    click();
    eng::Time::setTimeScale(1);
    setActive(NoInternetPopUp, false);
    if (eng::GameObject* b = button(buttonIndex)) b->setActive(true);
    syncScreen();
}

// ---------------- the button ----------------

void VideoAdButton::press() {
    // Only a deliberate tap on the button itself starts a video, never one that holds something.
    if (GameManager::Instance().ForUI || ItemMover::selectedItem) return;
    if (RewardedVideoScript* r = RewardedVideoScript::instance.get()) r->VideoAdButtonPressed(index);
}

void VideoAdButton::onMouseUp() { press(); }

// Added on enable and removed on disable, so a button that is hidden and shown again does not
// gather listeners.
void VideoAdButton::onEnable() {
    if (auto* b = getComponent<eng::Button>()) b->onClick.add(this, &VideoAdButton::press);
}

void VideoAdButton::onDisable() {
    if (auto* b = getComponent<eng::Button>()) b->onClick.remove(this, &VideoAdButton::press);
}

ENG_COMPONENT(RewardedVideoScript, "RewardedVideoScript", [](auto& t) {
    t.field("videoAdButton", &RewardedVideoScript::videoAdButton);
    t.field("NoInternetPopUp", &RewardedVideoScript::NoInternetPopUp);
    t.field("RewardedVideoNotAvailablePopUp", &RewardedVideoScript::RewardedVideoNotAvailablePopUp);
    t.field("videoAdPopUp", &RewardedVideoScript::videoAdPopUp);
    t.field("taskCompletePS", &RewardedVideoScript::taskCompletePS);
});

// For buttons listed in videoAdButton, start() overwrites this value with the list position.
ENG_COMPONENT(VideoAdButton, "VideoAdButton", [](auto& t) { t.field("index", &VideoAdButton::index); });
