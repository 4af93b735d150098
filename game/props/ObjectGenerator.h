#pragma once
// A dispenser: each press hands out the next item of a fixed pool. The item appears at the spawn
// point and drops into the world, or lands under the finger already picked up. An infinite
// dispenser starts again with the first item, taking it from wherever it lies; a finite one then
// hands out its own remaining children, one per press, and finally nothing.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "game/props/PressClaims.h"

class ObjectGenerator : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> arrayOfObjectsHolding;
    bool isObjectToHideAutoAtStart = false;
    int currentIndexToActive = 0;
    eng::Ref<eng::Transform> instantiationPoint;
    bool isGenerateInfinite = true;
    bool isObjectPickWhenClick = false;
    std::shared_ptr<eng::AudioClip> tappingSound;
    // A finite dispenser with nothing left to hand out shows this on its own sprite renderer (an
    // empty box); none: its look never changes.
    std::shared_ptr<eng::Sprite> emptyLook;

    // A finite dispenser that has handed out its pool and every child it can give.
    bool nothingLeft() const;

    void start() override;
    void onDisable() override;
    void onMouseDown() override;
    void onMouseUp() override;

    template <class B>
    static void describe(B& t);

private:
    void handOutOwnChild();
    void handOutPoolItem(int n);
    void dropAtSpawn(eng::GameObject& g);
    eng::Vec3 freeSpotFor(eng::GameObject& g) const;
    void showWhetherEmpty();

    PressClaims claims_;
};
