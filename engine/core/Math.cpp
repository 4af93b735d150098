/*
 * Holds the longer rotation and matrix formulas: quaternions from and to Euler angles,
 * interpolation, and building, combining and inverting affine transforms. euler and eulerAngles
 * rest on the same y-x-z product, so the order can't change in one alone. A zero axis or
 * near-singular matrix takes a fallback that avoids dividing by zero.
 */
#include "engine/core/Math.h"

namespace eng {

Quat Quat::axisAngle(Vec3 a, float deg) {
    float len = a.length();
    if (len <= 0) return {};
    a = a / len;
    // Quaternions store the half angle: 90 degrees about y gives (0, 0.707, 0, 0.707).
    float h = deg * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::euler(Vec3 d) {
    // Rotation order: z, then x, then y  (q = qy * qx * qz).
    Quat qx = axisAngle({1, 0, 0}, d.x);
    Quat qy = axisAngle({0, 1, 0}, d.y);
    Quat qz = axisAngle({0, 0, 1}, d.z);
    return (qy * qx * qz).normalized();
}

Vec3 Quat::rotate(Vec3 v) const {
    // v' = q v q^-1, expanded.
    Vec3 u{x, y, z};
    float s = w;
    auto dot = [](Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto cross = [](Vec3 a, Vec3 b) { return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
    // Expects a unit quaternion; another length would scale the result by its square. For 90
    // degrees about z, (1,0,0) leaves only the cross term and becomes (0,1,0).
    return u * (2.0f * dot(u, v)) + v * (s * s - dot(u, u)) + cross(u, v) * (2.0f * s);
}

Vec3 Quat::eulerAngles() const {
    // Inverse of euler(): q = qy * qx * qz.  Derived from the rotation matrix.
    Quat q = normalized();
    float sinx = 2.f * (q.w * q.x - q.y * q.z);
    // Rounding can push the sine just past 1, where asin returns NaN.
    sinx = clampf(sinx, -1.f, 1.f);
    float ex, ey, ez;
    // Within about a quarter degree of x = ±90, y and z turn about the same axis and can't be told
    // apart. The whole turn goes into y: euler(90, 30, 10) reads back as about (90, 20, 0).
    if (std::fabs(sinx) > 0.99999f) {
        ex = std::asin(sinx);
        ey = std::atan2(-2.f * (q.x * q.z - q.w * q.y), 1.f - 2.f * (q.y * q.y + q.z * q.z));
        ez = 0;
    } else {
        ex = std::asin(sinx);
        ey = std::atan2(2.f * (q.x * q.z + q.w * q.y), 1.f - 2.f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.f * (q.x * q.y + q.w * q.z), 1.f - 2.f * (q.x * q.x + q.z * q.z));
    }
    // Maps negatives into range, so -90 reads 270, and snaps near-full turns, so -0.00005 reads 0
    // instead of almost 360.
    auto clean = [](float deg) {
        float r = repeatDeg(deg);
        if (std::fabs(r - 360.f) < 1e-4f || std::fabs(r) < 1e-4f) r = 0;
        return r;
    };
    return {clean(ex * kRad2Deg), clean(ey * kRad2Deg), clean(ez * kRad2Deg)};
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    float d = dot(a, b);
    // q and -q are the same rotation; flipping one takes the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For rotations under about 3.6 degrees apart, sin(th) below is too small to divide by
    // reliably, so a normalized linear blend is used.
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float th = std::acos(d);
    float s0 = std::sin((1 - t) * th) / std::sin(th);
    float s1 = std::sin(t * th) / std::sin(th);
    return Quat{a.x * s0 + b.x * s1, a.y * s0 + b.y * s1, a.z * s0 + b.z * s1, a.w * s0 + b.w * s1}.normalized();
}

float Quat::angle(const Quat& a, const Quat& b) {
    // The absolute value makes q and -q count as equal, which keeps the result within 0 to 180
    // degrees.
    float d = std::fabs(dot(a.normalized(), b.normalized()));
    d = std::min(d, 1.f);
    return 2.f * std::acos(d) * kRad2Deg;
}

Affine Affine::trs(Vec3 pos, Quat q, Vec3 s) {
    Affine a;
    q = q.normalized();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    float r[3][3] = {{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
                     {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
                     {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}};
    float sc[3] = {s.x, s.y, s.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a.m[i][j] = r[i][j] * sc[j];
    a.t = pos;
    return a;
}

// The right operand acts first, so its translation passes through this whole transform.
Affine Affine::operator*(const Affine& o) const {
    Affine r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    r.t = apply(o.t);
    return r;
}

Affine Affine::inverse() const {
    Affine r;
    float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // The determinant is a volume, so a uniform scale below 0.0001 already lands here.
    if (std::fabs(det) < 1e-12f) {
        // Degenerate (a zero scale): no inverse exists; treat as translation only so callers stay finite.
        r.t = -t;
        return r;
    }
    float id = 1.f / det;
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * id;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * id;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * id;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * id;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * id;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * id;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * id;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * id;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * id;
    // Solving p = M x + t for x gives a translation of -(M^-1 t), so r.m must be complete first.
    Vec3 nt = r.applyVector(t);
    r.t = -nt;
    return r;
}

}  // namespace eng
