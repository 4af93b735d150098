#pragma once
// The background music object "BgSound": the first copy survives every scene load; a later copy
// (the first scene loaded again) removes itself when it wakes, so the music never restarts.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class BgSoundController : public eng::Component {
public:
    static BgSoundController* Instance() { return instance.get(); }
    void awake() override;

private:
    static eng::Ref<BgSoundController> instance;
};
