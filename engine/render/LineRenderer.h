#pragma once
// A line through points in world space, drawn as a strip of quads: its width goes from
// startWidth to endWidth and its colour from startColor to endColor along its length. Corners
// are mitred (the miter is limited to twice the half width).
#include <vector>

#include "engine/core/Registry.h"
#include "engine/render/Renderer.h"

namespace eng {

class LineRenderer : public Renderer2D {
public:
    std::vector<Vec3> positions;  // world space
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};

    int positionCount() const { return int(positions.size()); }
    // Resizes the point list; new points are at the origin.
    void setPositionCount(int n);
    // Out-of-range indices are ignored (get: the origin).
    void setPosition(int index, Vec3 p);
    Vec3 getPosition(int index) const;
    void setPositions(std::vector<Vec3> pts) { positions = std::move(pts); }

    // The points' box grown by half the larger width; empty with fewer than two points or when
    // disabled or inactive.
    Bounds2D bounds() const override;
    void draw(DrawContext& ctx) const override;

    Json dumpExtra() const;
};

}  // namespace eng
