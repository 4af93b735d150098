#include "game/input/CameraPropertiesCheck.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/services/Settings.h"

PlayValue<float> CameraPropertiesCheck::cameraSize{"CameraPropertiesCheck.cameraSize", 0, NotDumped};

namespace {
constexpr const char* kKey = "CameraSize";
}

// Places the markers at the bottom corners of the screen (depth 10) and returns their distance,
// which is the visible width.
float CameraPropertiesCheck::measure(eng::Camera& cam) {
    eng::Vec3 l = cam.screenToWorldPoint({0, 0, 10});
    eng::Vec3 r = cam.screenToWorldPoint({float(eng::Screen::width()), 0, 10});
    if (eng::Transform* t = leftSide.get()) t->setPosition(l);
    if (eng::Transform* t = rightSide.get()) t->setPosition(r);
    return eng::Vec3::distance(l, r);
}

namespace {
// The walk to the fitted size. The visible width grows linearly with the size, so both walks end.
// Each stops one step past the target and steps back: coming down it ends on the last size whose
// width is still above 10.24, going up on the last one whose width is still below it.
template <class Measure>
void fit(eng::Camera& cam, Measure measure, bool log) {
    float d = measure(cam);
    if (d < CameraPropertiesCheck::kTargetWidth) {
        for (;;) {
            d = measure(cam);
            if (d >= CameraPropertiesCheck::kTargetWidth) {
                cam.orthographicSize -= CameraPropertiesCheck::kStep;
                break;
            }
            cam.orthographicSize += CameraPropertiesCheck::kStep;
        }
    } else if (d > CameraPropertiesCheck::kTargetWidth) {
        for (;;) {
            if (d <= CameraPropertiesCheck::kTargetWidth) {
                cam.orthographicSize += CameraPropertiesCheck::kStep;
                break;
            }
            cam.orthographicSize -= CameraPropertiesCheck::kStep;
            d = measure(cam);
            if (log) eng::Log::debug("Camera fit: visible width " + std::to_string(d));
        }
    }
}

float visibleWidth(eng::Camera& cam) {
    eng::Vec3 l = cam.screenToWorldPoint({0, 0, 10});
    eng::Vec3 r = cam.screenToWorldPoint({float(eng::Screen::width()), 0, 10});
    return eng::Vec3::distance(l, r);
}
}  // namespace

void CameraPropertiesCheck::start() {
    eng::Camera* cam = mainCam.get();
    if (!cam) return;
    // Without a screen there is nothing to fit (and the walks below would never end).
    if (eng::Screen::width() <= 0 || eng::Screen::height() <= 0) return;
    eng::Settings& settings = eng::Settings::shared();
    float stored = settings.getFloat(kKey);
    if (stored != 0) {
        cameraSize = stored;
        cam->orthographicSize = cameraSize;
        eng::Log::debug("Camera size taken from the settings: " + std::to_string(cameraSize));
        return;
    }
    fit(*cam, [this](eng::Camera& c) { return measure(c); }, true);
    cameraSize = cam->orthographicSize;
    settings.setFloat(kKey, cameraSize);
    std::string error;
    if (!settings.save(&error)) eng::Log::warning("Camera size not stored: " + error);
    eng::Log::debug("Camera size fitted: " + std::to_string(cameraSize));
    cam->orthographicSize = cameraSize;
}

float CameraPropertiesCheck::plannedOrthographicSize(const eng::Camera& cam) const {
    if (mainCam.get() != &cam || eng::Screen::width() <= 0 || eng::Screen::height() <= 0) return 0;
    if (float stored = eng::Settings::shared().getFloat(kKey); stored != 0) return stored;
    eng::Camera& c = const_cast<eng::Camera&>(cam);
    const float before = c.orthographicSize;
    fit(c, visibleWidth, false);
    const float planned = c.orthographicSize;
    c.orthographicSize = before;
    return planned;
}

ENG_COMPONENT(CameraPropertiesCheck, "CameraPropertiesCheck", [](auto& t) {
    t.field("mainCam", &CameraPropertiesCheck::mainCam);
    t.field("leftSide", &CameraPropertiesCheck::leftSide);
    t.field("rightSide", &CameraPropertiesCheck::rightSide);
});
