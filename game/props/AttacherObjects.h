#pragma once
// An item tied to a fixed point by a thread (a balloon on a string, a kite on its line): the thread
// runs from a fixed start to a point that moves with the item. Let go outside its areas, it slides
// back to where it first stood.
#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/SceneFiles.h"
#include "game/items/Interactable.h"

class ThreadRenderer;

class AttacherObjects : public Interactable {
public:
    eng::Ref<eng::Transform> startingStaticPoint;
    eng::Ref<eng::Transform> endingMovingPoint;
    std::shared_ptr<eng::Template> ThreadPrefab;
    eng::Color threadColor{0.2f, 0.2f, 0.25f, 1};
    float threadWidth = 0.04f;

private:
    eng::Ref<ThreadRenderer> threadUsing;
    eng::Ref<eng::Transform> endPoint;
    eng::Vec3 initialPosition{};

public:
    void InteractedWith() override;
    void ResetAttacherObject();
    ThreadRenderer* thread() const { return threadUsing.get(); }

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void onDestroy() override;
};
