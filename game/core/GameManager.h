#pragma once
// The shared record of the whole game and the names that scenes and code share.
#include <string_view>

#include "game/core/Claims.h"
#include "game/core/PlayState.h"

// Lives as long as the game runs (no scene owns it): its fields are play-state values of the
// running engine. `GameManager::Instance().counter` and `GameManager::counter` name the same value.
class GameManager {
public:
    static GameManager& Instance();

    // A popup or menu holds the screen: world and lunch-box input is ignored. Taken as a
    // Claim::take(ClaimKind::UI), never written.
    static const ClaimFlag ForUI;
    // Completed groups of the current lunch-box section.
    static PlayValue<int> counter;
    // The chosen lunch-box level.
    static PlayValue<int> selectedlevelNo;
    // An interstitial advertisement is due.
    static PlayValue<bool> showAds;

private:
    GameManager() = default;
};

// Names shared by scene files and code.
namespace GameNames {
// Physics layer of every item and character.
inline constexpr std::string_view InteractableObjectLayer = "InteractableObject";
// Tags.
inline constexpr std::string_view GroundTag = "Ground";
inline constexpr std::string_view CharacterTag = "Character";
// Sorting layers, in drawing order.
inline constexpr std::string_view DefaultSortingLayer = "Default";
inline constexpr std::string_view CharacterSortingLayer = "Character_Layer";
inline constexpr std::string_view DragSortingLayer = "Drag_Layer";
}  // namespace GameNames
