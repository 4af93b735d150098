#pragma once
// The tray level: the child opens one of several trays with its button, touches the food inside to
// collect it (each piece ticks off one entry of that tray's checklist), and when enough is
// collected the trays slide away, a hand points at the lid and a tap shuts it; then the scene's
// sticker grid comes.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/input/TouchArea.h"
#include "game/lunchbox/LunchCall.h"

namespace eng {
class ParticleSystem;
}

enum class ControllerTray : int32_t { NotDefine = 0, ActiveTray = 1, IdelTray = 2 };

namespace eng {
template <>
struct EnumNames<ControllerTray> {
    static const std::vector<std::pair<const char*, ControllerTray>>& values() {
        static const std::vector<std::pair<const char*, ControllerTray>> v{
            {"NotDefine", ControllerTray::NotDefine}, {"ActiveTray", ControllerTray::ActiveTray}, {"IdelTray", ControllerTray::IdelTray}};
        return v;
    }
};
}  // namespace eng

// On each tray: whether it is open.
class TraysController : public eng::Component, public LunchCallable {
public:
    ControllerTray TrayType = ControllerTray::NotDefine;
    // The tray is closed again (its closing animation calls this at its end).
    void Tray();
    void awake() override;
    bool callLunch(const std::string& method, int argument) override;
};

// The content of one tray.
struct Trays {
    std::vector<eng::Ref<eng::GameObject>> ItemsInGrid;
    std::vector<eng::Ref<eng::GameObject>> ItemsInsideTray;
};

class Level1 : public eng::Component, public LunchCallable, public eng::TouchTarget {
public:
    std::vector<eng::Ref<eng::GameObject>> Trays;
    eng::Ref<eng::GameObject> trayMainObject;
    std::vector<::Trays> lunch;
    int trayNo = 0;
    int hitCount = 0;
    int requiredTask = 0;
    int taskCount = 0;
    eng::Ref<eng::GameObject> hand;
    eng::Vec3 handPosition{};
    eng::Ref<eng::GameObject> cap;
    std::vector<eng::Ref<eng::ParticleSystem>> Particals;
    std::shared_ptr<eng::AudioClip> tapSound;
    // The box: the place in it where tray i's food flies when collected, and the well's filled
    // picture, shown once that tray's food is all in.
    std::vector<eng::Ref<eng::Transform>> boxPlaces;
    std::vector<eng::Ref<eng::GameObject>> boxFills;

    void awake() override;
    void start() override;
    void update() override;
    void touchAreas(std::vector<eng::Bounds2D>& out) const override;

    void TraysButtonPress(int TrayNumber);
    void Delay();
    void CapPressed();
    void RandomParticleGenerator();
    void ObjectReset() {}
    bool callLunch(const std::string& method, int argument) override;

private:
    void hideAllItems();
    void collect(eng::GameObject& item);
    eng::GameObject* pieceByMargin(eng::Vec3 p) const;
    void flyIntoBox(eng::GameObject& item, int tray);
    int paticelIndex = 0;
};

namespace eng {
template <>
struct FieldCodec<::Trays> {
    static void read(const Json& j, ::Trays& v, FieldReader& r);
    static Json write(const ::Trays& v, FieldWriter& w);
    static void remap(::Trays& v, const RefRemap& m);
};
}  // namespace eng
