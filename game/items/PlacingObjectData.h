#pragma once
// A placing area: a shelf, a table, a bed, a hand. Items that list its collider may be put into it,
// onto the nearest free point, or anywhere on it when it has no points. It decides their drawing
// order, the sound of a placement and the animation it starts, and can send back what lands on it.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"

// The point that was just filled.
using ObjectPlacedTo = eng::Event<eng::Transform*>;

class PlacingObjectData : public eng::Component {
public:
    bool isTouchedObjectReset = false;
    bool isManualMode = false;
    eng::Ref<eng::SpriteRenderer> objectForReference_SP;
    int sortingOrderOfPlacingObject = 0;
    std::string sortingLayerNameOfPlacingObject;
    bool isAutoGet = false;
    std::vector<eng::Ref<eng::Transform>> arrayOfPoints;
    bool ResetHandItemsOnPlace = false;
    bool SetMeAfterPlacing = false;
    bool UseAnimattorOfParent = false;
    eng::Ref<eng::Animator> MyParent;
    std::shared_ptr<eng::AnimationClip> clipToPlay;
    std::vector<std::shared_ptr<eng::AudioClip>> arrayOfObjectPlacedSounds;
    bool isLoopType = false;
    float ClipVolume = 0.5f;
    ObjectPlacedTo OnObjectPlaced;
    eng::Ref<eng::AudioSource> myAudioSource;
    eng::Ref<eng::Collider2D> myCollider2D;
    bool ForOnceTimeCalling = true;

    // Drawing order for placed items (refreshed from the reference sprite unless in manual mode).
    int getSortingOrderToPlace();
    const std::string& getSortingLayerNameToPlace();

    void PlayObjectPlacedEvent(eng::Transform* pointObject);
    void StopLoopSound();

    // The area's collider: the one taken at first run, or its own collider before that.
    eng::Collider2D* areaCollider();

    void onEnable() override;
    void start() override;
    void update() override;

private:
    bool firstPointTaken() const;
};
