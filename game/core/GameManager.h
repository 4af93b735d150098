#pragma once
// The shared record of the whole game and the names that scenes and code share.
#include <string_view>

// Lives from first use to the end of the application; no scene owns it.
class GameManager {
public:
    static GameManager& Instance();

    // A popup or menu holds the screen: world and lunch-box input is ignored.
    bool ForUI = false;
    // Completed groups of the current lunch-box section.
    int counter = 0;
    // The chosen lunch-box level.
    int selectedlevelNo = 0;
    // An interstitial advertisement is due.
    static bool showAds;

    // Back to the values of a fresh start (a new run in the same process: tests, replays).
    void Reset();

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
