#include "game/input/CameraPropertiesCheck.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/services/Settings.h"

PlayValue<float> CameraPropertiesCheck::cameraSize{"CameraPropertiesCheck.cameraSize", 0, NotDumped};
PlayValue<float> CameraPropertiesCheck::raisedBy{"CameraPropertiesCheck.raisedBy", 0, NotDumped};

// A canvas unit is sqrt(W / 1280 * H / 720) pixels, so the strip's share of the height,
// units * sqrt(W * H) / 960 / H, depends on the shape alone.
float CameraPropertiesCheck::controlStripShare(float shape) {
    if (!(shape > 0) || !std::isfinite(shape)) return 0;
    return std::min(0.5f, kControlStripUnits * std::sqrt(shape) / 960.f);
}

// The strip must hold the controls also in the open bar's view, which is the bar's height taller
// (and the controls, in pixels, the same): strip = share * (height + bar), height = room + strip.
float CameraPropertiesCheck::targetHeight(float shape) const {
    if (!keepsControlStrip) return kRoomHeight;
    const float f = controlStripShare(shape);
    return (kRoomHeight + f * kOpenBarHeight) / (1.f - f);
}

namespace {
constexpr const char* kKey = "CameraSize";
// The screen shape (width / height) the stored size was fitted for. A size fitted for a portrait
// screen shows a tiny room on a landscape one, so a run on another shape fits again.
constexpr const char* kShapeKey = "CameraSizeShape";

float screenShape() { return float(eng::Screen::width()) / float(eng::Screen::height()); }

bool sameShape(float a, float b) { return std::fabs(a - b) <= 1e-3f * std::max(1.f, std::fabs(b)); }

// The size of the narrowest screen the game accepts (16 pixels wide, 8192 high), with room to spare.
constexpr float kLargestSize = 10000.f;

// What the walk brings to 10.24: the visible height times 16/9, so that the height ends at 5.76,
// the rooms' own, at every screen shape: wider than 16:9 the floor and shelves would be cut, and
// narrower (a 4:3 tablet, a phone held upright) the view would reach above the ceiling and below
// the floor into bare sky. At 16:9 the factor is exactly 1, and the walk is the width's own.
// With the control strip the height aimed at is taller than 5.76, by the same factor.
float heightShare(float shape, float height) {
    const float taller = CameraPropertiesCheck::kRoomHeight / height;  // exactly 1 without the strip
    if (sameShape(shape, CameraPropertiesCheck::kWidestFittedByWidth)) return taller;
    return CameraPropertiesCheck::kWidestFittedByWidth / shape * taller;
}

// A stored size is believable for a screen shape when what the fit measures there is near its
// target (within a factor of two each way: the fit itself is within one 0.01 step of it).
bool plausible(float size, float shape, float height) {
    if (!std::isfinite(size) || size <= 0) return false;
    float fitted = 2.f * size * shape * heightShare(shape, height);
    return fitted >= 0.5f * CameraPropertiesCheck::kTargetWidth && fitted <= 2.f * CameraPropertiesCheck::kTargetWidth;
}
}  // namespace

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
template <class MeasureWidth>
void fit(eng::Camera& cam, float height, MeasureWidth measureWidth, bool log) {
    // The walks start from the camera's own size; a broken one would never end.
    if (!std::isfinite(cam.orthographicSize) || cam.orthographicSize <= 0)
        cam.orthographicSize =
            CameraPropertiesCheck::kTargetWidth / (2.f * screenShape() * heightShare(screenShape(), height));
    const float share = heightShare(screenShape(), height);
    auto measure = [&](eng::Camera& c) { return share == 1.f ? measureWidth(c) : measureWidth(c) * share; };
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
            if (log) eng::Log::debug("Camera fit: visible width " + std::to_string(d / share));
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
    raisedBy = 0;
    eng::Camera* cam = mainCam.get();
    if (!cam) return;
    // Without a screen there is nothing to fit (and the walks below would never end).
    if (eng::Screen::width() <= 0 || eng::Screen::height() <= 0) return;
    eng::Settings& settings = eng::Settings::shared();
    float stored = settings.getFloat(kKey);
    const float shape = screenShape();
    const float height = targetHeight(shape);
    if (stored != 0) {
        const float storedShape = settings.getFloat(kShapeKey);
        bool sane = std::isfinite(stored) && stored > 0 &&
                    (storedShape > 0 ? plausible(stored, storedShape, targetHeight(storedShape))
                                     : stored <= kLargestSize);
        if (!sane) {
            eng::Log::warning("Stored camera size " + std::to_string(stored) +
                              " is not one any screen gives; fitting again");
        } else if (sameShape(storedShape, shape) && 2.f * stored < height - 0.05f) {
            // Fitted before the rooms kept their strip for the controls.
            eng::Log::debug("Camera size was fitted without the controls' strip; fitting again");
        } else if (sameShape(storedShape, shape)) {
            cameraSize = stored;
            cam->orthographicSize = cameraSize;
            eng::Log::debug("Camera size taken from the settings: " + std::to_string(cameraSize));
            raiseAboveTheRoom(*cam);
            return;
        } else {
            eng::Log::debug("Camera size was fitted for another screen shape; fitting again");
        }
    }
    fit(*cam, height, [this](eng::Camera& c) { return measure(c); }, true);
    cameraSize = cam->orthographicSize;
    settings.setFloat(kKey, cameraSize);
    settings.setFloat(kShapeKey, shape);
    settings.save();  // a failure is reported by the store itself
    eng::Log::debug("Camera size fitted: " + std::to_string(cameraSize));
    cam->orthographicSize = cameraSize;
    raiseAboveTheRoom(*cam);
}

namespace {
// What the strip raises a camera of this size by: half of what the view shows beyond the room.
float raiseFor(float size) { return std::max(0.f, size - 0.5f * CameraPropertiesCheck::kRoomHeight); }
}  // namespace

// The strip is all above the room: the camera goes up by half of what the view shows beyond the
// room's height, and the room's floor keeps to the screen's bottom edge.
void CameraPropertiesCheck::raiseAboveTheRoom(eng::Camera& cam) {
    if (!keepsControlStrip) return;
    const float up = raiseFor(cam.orthographicSize);
    eng::Vec3 p = cam.transform().position();
    cam.transform().setPosition({p.x, p.y + up, p.z});
    raisedBy = up;
}

float CameraPropertiesCheck::plannedOrthographicSize(const eng::Camera& cam) const {
    if (mainCam.get() != &cam || eng::Screen::width() <= 0 || eng::Screen::height() <= 0) return 0;
    // What start() would take from the store as it is (a size for another shape is fitted anew).
    eng::Settings& settings = eng::Settings::shared();
    if (float stored = settings.getFloat(kKey); stored != 0) {
        float storedShape = settings.getFloat(kShapeKey);
        if (storedShape > 0 && sameShape(storedShape, screenShape()) &&
            plausible(stored, storedShape, targetHeight(storedShape)) &&
            2.f * stored >= targetHeight(storedShape) - 0.05f)
            return stored;
    }
    eng::Camera& c = const_cast<eng::Camera&>(cam);
    const float before = c.orthographicSize;
    fit(c, targetHeight(screenShape()), visibleWidth, false);
    const float planned = c.orthographicSize;
    c.orthographicSize = before;
    return planned;
}

eng::Vec2 CameraPropertiesCheck::plannedCameraShift(const eng::Camera& cam, float size) const {
    if (!keepsControlStrip || mainCam.get() != &cam) return {0, 0};
    return {0, raiseFor(size)};
}

ENG_COMPONENT(CameraPropertiesCheck, "CameraPropertiesCheck", [](auto& t) {
    t.field("mainCam", &CameraPropertiesCheck::mainCam);
    t.field("leftSide", &CameraPropertiesCheck::leftSide);
    t.field("rightSide", &CameraPropertiesCheck::rightSide);
    t.field("keepsControlStrip", &CameraPropertiesCheck::keepsControlStrip);
});
