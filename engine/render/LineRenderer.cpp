/*
 * Builds a fresh triangle list from the points on each draw and hands it to the DrawContext in one
 * call. The draw method merges repeated points, measures the distance along the line, offsets each
 * kept point to both sides, then joins neighbouring pairs into quads. The box from bounds is taken
 * from the unmerged points instead.
 */
#include "engine/render/LineRenderer.h"

#include <cmath>

#include "engine/render/RendererFields.h"

namespace eng {

// A negative count becomes 0; cast straight to size_t it would ask for a huge list.
void LineRenderer::setPositionCount(int n) { positions.resize(size_t(std::max(0, n))); }

void LineRenderer::setPosition(int i, Vec3 p) {
    if (i >= 0 && i < int(positions.size())) positions[size_t(i)] = p;
}

Vec3 LineRenderer::getPosition(int i) const {
    return i >= 0 && i < int(positions.size()) ? positions[size_t(i)] : Vec3{};
}

Bounds2D LineRenderer::bounds() const {
    if (positions.size() < 2 || !activeInTree()) return {};
    float hw = std::max(std::fabs(startWidth), std::fabs(endWidth)) * 0.5f;
    // Starting at the first point, not at zero, keeps the world origin out of the box; the last
    // value marks the box as not empty.
    Bounds2D b{positions[0].xy(), positions[0].xy(), false};
    for (auto& p : positions) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    b.min = b.min - Vec2{hw, hw};
    b.max = b.max + Vec2{hw, hw};
    return b;
}

void LineRenderer::draw(DrawContext& ctx) const {
    // Points closer than this are one point: a repeated point has no direction.
    std::vector<Vec2> pts;
    // Measured against the last kept point, so a run of tiny steps still counts once it adds up.
    // Only x and y matter: points that differ in z alone merge.
    for (auto& p : positions)
        if (pts.empty() || (p.xy() - pts.back()).length() > 1e-6f) pts.push_back(p.xy());
    if (pts.size() < 2) return;
    std::vector<float> along(pts.size(), 0.f);
    // Width and colour follow distance, not point index: segments of length 3 and 4 give 0, 3, 7,
    // so the middle point gets t = 3/7.
    for (size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + (pts[i] - pts[i - 1]).length();
    float total = along.back();
    // Needs i + 1 to be a valid index. The merging above keeps l above zero.
    auto normalOf = [&](size_t i) {  // left normal of segment i -> i+1
        Vec2 d = pts[i + 1] - pts[i];
        float l = d.length();
        return Vec2{-d.y / l, d.x / l};
    };
    std::vector<Vec2> left(pts.size()), right(pts.size());
    std::vector<Color> cols(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        float t = total > 0 ? along[i] / total : 0.f;
        float hw = lerpf(startWidth, endWidth, t) * 0.5f;
        cols[i] = Color::lerp(startColor, endColor, t);
        Vec2 n;
        float scale = 1.f;
        if (i == 0) {
            n = normalOf(0);
        } else if (i == pts.size() - 1) {
            n = normalOf(i - 1);
        } else {
            Vec2 a = normalOf(i - 1), b = normalOf(i);
            Vec2 m = a + b;
            float ml = m.length();
            if (ml < 1e-4f) {
                n = a;  // the line turns right back: no corner to fill
            } else {
                n = m * (1.f / ml);
                // c is the cosine of half the turn, and 1/c keeps both edges hw away from the
                // segments. A right-angle turn gives c = 0.707 and scale 1.414; turns beyond 120
                // degrees (c below 0.5) hit the limit of 2.
                float c = n.x * b.x + n.y * b.y;
                scale = std::min(2.f, 1.f / std::max(c, 1e-3f));
            }
        }
        left[i] = pts[i] + n * (hw * scale);
        right[i] = pts[i] - n * (hw * scale);
    }
    std::vector<Vec2> tri;
    std::vector<Color> tc;
    tri.reserve((pts.size() - 1) * 6);
    tc.reserve((pts.size() - 1) * 6);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        // Both triangles share the diagonal from right[i] to left[i + 1]. The colours below must
        // follow the same vertex order.
        tri.insert(tri.end(), {left[i], right[i], left[i + 1], right[i], right[i + 1], left[i + 1]});
        tc.insert(tc.end(), {cols[i], cols[i], cols[i + 1], cols[i], cols[i + 1], cols[i + 1]});
    }
    ctx.drawTriangles(tri.data(), tc.data(), int(tri.size()));
}

Json LineRenderer::dumpExtra() const {
    Json pts = Json::array();
    for (auto& p : positions) pts.push_back(Json::array({p.x, p.y, p.z}));
    return Json{{"sortingLayer", sortingLayerName}, {"order", sortingOrder}, {"positions", pts}};
}

ENG_COMPONENT(LineRenderer, "LineRenderer", [](auto& t) {
    t.engineType();
    addDumpExtra(t, &LineRenderer::dumpExtra);
    t.field("positions", &LineRenderer::positions);
    t.field("startWidth", &LineRenderer::startWidth);
    t.field("endWidth", &LineRenderer::endWidth);
    t.field("startColor", &LineRenderer::startColor);
    t.field("endColor", &LineRenderer::endColor);
    registerSortingFields(t);
});

}  // namespace eng
