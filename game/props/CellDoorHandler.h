#pragma once
// A cell's sliding gate with a green and a red lamp. Closing the gate locks the items stored at the
// points of its areas and shuts the areas; opening frees them once the gate has slid aside.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "game/props/PressableProp.h"

// Listens to the touches always; the press and release handling is every PressableProp's.
class CellDoorHandler : public PressableProp {
public:
    // The gate's local x when the cell is open and when it is closed.
    static constexpr float kOpenX = -1.37f;
    static constexpr float kClosedX = 1.55f;
    static constexpr float kSlideSeconds = 0.5f;

    eng::Ref<eng::Collider2D> OpenState;
    eng::Ref<eng::Collider2D> CloseState;
    std::vector<eng::Ref<eng::Collider2D>> AreaToEffect;
    eng::Ref<eng::GameObject> Gate;
    eng::Ref<eng::GameObject> GreenLight;
    eng::Ref<eng::GameObject> Redight;
    bool isOpen = false;
    std::shared_ptr<eng::AudioClip> OpenSound;
    std::shared_ptr<eng::AudioClip> CloseSound;

    bool busy() const { return working; }
    // A room given back as it was left: the gate where it stands, without a sound or a slide.
    void RestoreOpen(bool open);

    void start() override;

    template <class B>
    static void describe(B& t);

private:
    eng::Camera* pressCamera() override;
    void pressedAt(eng::Vec3 p) override;
    bool hitBy(eng::Vec3 p) const override;
    void touchAreas(std::vector<eng::Bounds2D>& out) const override;
    bool touchesBox(const eng::Ref<eng::Collider2D>& c, eng::Vec3 p) const;
    void LockCell();
    void UnlockCell();
    void slideGate(float x, bool opening);
    void finishSlide(bool opening);

    bool working = false;
    eng::Ref<eng::Camera> myCamera;
    bool isFirst = false;

    eng::Tween slide_;
};
