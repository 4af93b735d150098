/*
 * Keeps the list of enabled cameras and converts between world units and screen pixels for an
 * orthographic view. onEnable and onDisable maintain the list that main() searches. The
 * conversions and visibleRect() take half extents from orthographicSize and Screen's current size,
 * so they follow a resize at once; of the transform they use the position alone.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace eng {

namespace {
std::vector<Camera*>& enabledCameras() {
    static std::vector<Camera*> list;  // cameras remove themselves when disabled or destroyed
    return list;
}
}  // namespace

Camera* Camera::main() {
    Camera* first = nullptr;
    // The list is in enabling order, so a camera disabled and enabled again goes to the back.
    for (Camera* c : enabledCameras()) {
        if (c->gameObject().tag == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

void Camera::onEnable() { enabledCameras().push_back(this); }
void Camera::onDisable() { std::erase(enabledCameras(), this); }

float Camera::aspect() const { return float(Screen::width()) / float(Screen::height()); }
int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

Vec3 Camera::screenToWorldPoint(Vec3 s) const {
    Vec3 c = transform().position();
    float h = orthographicSize;
    float w = h * aspect();
    // Pixels become -1..1 across the screen: at width 1280, x = 960 gives 0.5, halfway from the
    // centre to the right edge.
    float nx = s.x / float(Screen::width()) * 2.f - 1.f;
    float ny = s.y / float(Screen::height()) * 2.f - 1.f;
    return {c.x + nx * w, c.y + ny * h, c.z + s.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 p) const {
    Vec3 c = transform().position();
    float h = orthographicSize;
    float w = h * aspect();
    float nx = w == 0 ? 0 : (p.x - c.x) / w;
    float ny = h == 0 ? 0 : (p.y - c.y) / h;
    return {(nx + 1.f) * 0.5f * float(Screen::width()), (ny + 1.f) * 0.5f * float(Screen::height()), p.z - c.z};
}

Rect Camera::visibleRect() const {
    Vec3 c = transform().position();
    float h = orthographicSize, w = h * aspect();
    return {c.x - w, c.y - h, 2 * w, 2 * h};
}

ENG_COMPONENT(Camera, "Camera", [](auto& t) {
    t.engineType();
    t.field("orthographicSize", &Camera::orthographicSize);
    t.field("backgroundColor", &Camera::backgroundColor);
});

}  // namespace eng
