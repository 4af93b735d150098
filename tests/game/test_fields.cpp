// Scene files, templates and state dumps reach a component's public fields by these names, letter
// for letter (misspellings included). A field missing here is lost when a template is copied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace {

// One row of the table below: a component's registered name and the field names that must be found
// on it. Only presence is checked, not a field's type or value.
struct Fields {
    // Rows point at string literals, which live for the whole program, so nothing here owns or
    // frees them.
    const char* component;
    // May be empty, as for BgSoundController: then only the registration and the creator are
    // checked.
    std::vector<const char*> names;
};

// The check runs one way, from table to registry. A registered field that is not listed here goes
// unnoticed, so a new public field needs its name added by hand.
TEST(SceneFields, EveryPublicFieldOfThePlayWorldSpineIsRegisteredByItsName) {
    const std::vector<Fields> table{
        {"MainScript", {"multiTouch", "bgTransform", "minimumSortingOrderForScene"}},
        {"ActionHandler", {"isDragable"}},
        {"TouchController", {"SelectedItem"}},
        {"CameraController",
         {"minimum_CameraX", "maximum_CameraX", "TouchStartingPosition", "CameraStartingPostion", "onTouchMove"}},
        {"CameraPropertiesCheck", {"mainCam", "leftSide", "rightSide"}},
        {"ItemMover",
         {"leftStop", "rightStop", "interactableLayer", "isScalingEffectUse", "TopYLimit", "BottomYLimit", "minScaling",
          "maxScaling", "screenMaxHeight", "offset"}},
        {"Interactable",
         {"arrayOfAreasToCollideWith", "isAllowToDrag", "isCheckDownwards", "isAlreadyOnGround",
          "isAllowToChangeAnimation", "animationToTrigger", "tappingSound", "arrayOfObjectPlacedSounds", "isLoopType",
          "ClipVolume", "myAudioSource", "originalScale", "originalPosition", "originalRotation", "ChildOfPAO",
          "setMySpriteOnReset", "deleteOnReset", "ObjectToTurnOnTap"}},
        {"PlacingObjectData",
         {"isTouchedObjectReset", "isManualMode", "objectForReference_SP", "sortingOrderOfPlacingObject",
          "sortingLayerNameOfPlacingObject", "isAutoGet", "arrayOfPoints", "ResetHandItemsOnPlace", "SetMeAfterPlacing",
          "UseAnimattorOfParent", "MyParent", "clipToPlay", "arrayOfObjectPlacedSounds", "isLoopType", "ClipVolume",
          "myAudioSource", "myCollider2D", "ForOnceTimeCalling"}},
        {"PlacingObjectDataEventHandler", {"character"}},
        {"SoundManager",
         {"effectSource", "loopSource", "OtherloopSource", "fireOtherloopSource", "owlOtherloopSource", "buttonClick",
          "PopUpOpen", "PopUpClose", "WoringComplete", "ItemPick", "ItemDrop", "WinningSound", "FalseBagSoud",
          "SelectClick", "hitPSEffect", "ThinkSoundEffect", "PlayGamesound", "PlacementSound", "ThingTapSound",
          "NormalButtonSound", "CranepickandDropSound", "ParticleSoundAftertask", "CharacterScreenInSound",
          "CharacterScreenOutSound", "ArrowSound", "CandleOn", "CandleOf", "winSound", "lossSound", "arrayOfCheerUps",
          "LetsPlay", "FireSound", "Sitar"}},
        {"BgSoundController", {}},
    };
    for (const Fields& f : table) {
        // The lookup goes by string, so no component's header is needed here.
        const eng::ComponentType* type = eng::ComponentRegistry::byName(f.component);
        // Fatal, because the lines below dereference the type. It ends the whole test: with
        // ItemMover unregistered, Interactable and the rows after it are not checked in that run.
        ASSERT_NE(type, nullptr) << f.component;
        // Tests only that a creator is set; it is not called.
        EXPECT_TRUE(type->create) << f.component << " cannot be created from a scene file";
        // Not fatal, so one run reports each missing name in the row, for example as
        // "TouchController.SelectedItem".
        for (const char* name : f.names) EXPECT_NE(type->field(name), nullptr) << f.component << "." << name;
    }
}

}  // namespace
