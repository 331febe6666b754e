// Small value types for 3D game code: Vector2, Vector3, Vector4, Quaternion, Color, Matrix4.
//
// Conventions (the same everywhere in the engine and the game):
// - +x is right, +y is up, +z is forward (the direction a soldier runs in).
// - Rotations follow the right-hand rule about their axis; a yaw of +90 degrees turns +z into +x.
// - Euler angles are in degrees and apply roll (z), then pitch (x), then yaw (y):
//   q = yaw * pitch * roll.
// - Matrix4 is column-major (m[col][row]); points are column vectors: p' = M * p.
// All functions are pure and allocation-free.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

namespace Mathf {
// A NaN passes through unchanged, since both comparisons are false for it.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Returns where v lies between a and b as 0..1. The range may run downwards: (10, 0, 8) gives -2 /
// -10 = 0.2. Equal ends return 0 and avoid a division by zero.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// Steps by at most maxDelta and lands exactly on the target instead of overshooting: from 0 to 1
// in steps of 0.4 it gives 0.4, 0.8, 1. A negative maxDelta moves away from the target.
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
// The tolerance is relative for magnitudes above 1 and a fixed 1e-6 below that. Around 1000 it is
// 0.001, so 1000 and 1000.0005 count as equal.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
// Wraps an angle in degrees into (-180, 180].
inline float WrapAngle(float deg) {
    // fmod leaves a value strictly between -360 and 360, so one correction is enough: 190 becomes
    // -170, and -180 becomes 180.
    deg = std::fmod(deg, 360.0f);
    if (deg > 180.0f) deg -= 360.0f;
    if (deg <= -180.0f) deg += 360.0f;
    return deg;
}
}  // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    // There is no check for zero, so dividing by 0 gives infinities or NaN.
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    // Exact comparison; results of different calculations rarely match to the last bit.
    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    float magnitude() const { return std::sqrt(x * x + y * y); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
};

// Used for positions, directions and scales alike. Components start at zero, and the arithmetic
// neither clamps nor checks its input.
struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3& o) const { return !(*this == o); }
    // An index other than 0 or 1 selects z; there is no range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    // Avoids the square root, which is enough for comparing lengths or testing against a squared
    // limit.
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Vectors shorter than about 1e-8 come back as zero rather than being divided by almost
    // nothing. Callers can test for that, as Quaternion::LookRotation does.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-8f ? *this / m : Vector3{};
    }
    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Follows the right-hand rule: right x up = forward. Swapping the operands flips the sign.
    static Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(const Vector3& cur, const Vector3& target, float maxDelta) {
        Vector3 d = target - cur;
        float m = d.magnitude();
        // The second test keeps the division below away from a near-zero length when maxDelta is
        // zero or negative.
        if (m <= maxDelta || m < 1e-8f) return target;
        return cur + d / m * maxDelta;
    }
};
inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// Unlike the vectors, a default colour is opaque white, the neutral value for multiplication.
// Channels are not clamped, so sums and scaled colours may exceed 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    // From 0xRRGGBB.
    static constexpr Color Hex(uint32_t rgb, float a = 1.0f) {
        // Each byte is shifted down, masked and divided by 255: 0xcfe8f7 gives 207, 232 and 247,
        // or about (0.81, 0.91, 0.97). Bits above the low 24 are ignored, so alpha comes only from
        // the second argument.
        return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a};
    }
    // Alpha is scaled along with the colour, so dimming this way also makes it more transparent.
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    static Color Lerp(const Color& a, const Color& b, float t) {
        t = Mathf::Clamp01(t);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
};

// A rotation stored as axis * sin(half angle) in x, y, z and cos(half angle) in w. The default is
// no rotation. Rotating vectors and slerping assume unit length, which repeated products slowly
// lose to rounding; normalized() restores it.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // In a * b, b is applied first and a second, the same order as Matrix4. Swapping the operands
    // generally gives another rotation.
    Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(const Vector3& v) const {
        // v' = v + 2w(u x v) + 2(u x (u x v)), u = (x, y, z)
        Vector3 u{x, y, z};
        // Takes two cross products and no matrix, but is correct only for a unit quaternion. For a
        // 90 degree yaw, u is (0, 0.707, 0) and w is 0.707; +z gives t = (1.414, 0, 0), and the
        // sum is (0, 0, 1) + (1, 0, 0) + (0, 0, -1) = +x.
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    // Compares components, so q and -q differ here although they rotate alike. Angle() treats them
    // as the same.
    bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    float Norm() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    // A quaternion of almost no length describes no rotation and becomes the identity, which
    // avoids dividing by zero.
    Quaternion normalized() const {
        float n = Norm();
        return n > 1e-12f ? Quaternion{x / n, y / n, z / n, w / n} : identity();
    }
    // Dividing the conjugate by the squared length makes this a true inverse even when the
    // quaternion is not unit length.
    Quaternion inverse() const {
        float n2 = x * x + y * y + z * z + w * w;
        return n2 > 1e-12f ? Quaternion{-x / n2, -y / n2, -z / n2, w / n2} : identity();
    }
    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    // The axis may have any non-zero length. The half angle is used because a rotation applies the
    // quaternion twice: 90 degrees about up gives (0, 0.707, 0, 0.707).
    static Quaternion AngleAxis(float degrees, const Vector3& axis) {
        Vector3 n = axis.normalized();
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    // Roll about z, then pitch about x, then yaw about y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
        // Products apply from right to left, so the roll about z comes first and the yaw last.
        // eulerAngles() is derived from this exact order and must change with it.
        return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) * AngleAxis(zDeg, Vector3::forward());
    }
    static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
    // Euler angles in degrees, each in [0, 360), such that Euler(result) reproduces this rotation.
    Vector3 eulerAngles() const;

    // Rotation whose +z points along `forward` and whose +y is as close to `up` as possible.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    // Clamps t to 0..1, so the result stays between a and b; SlerpUnclamped does the work.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static float Angle(const Quaternion& a, const Quaternion& b);
};

// An axis-aligned box.
struct Bounds {
    Vector3 center;
    // Expected to be zero or positive on each axis. A negative value puts min() above max(), and
    // Contains then rejects every point.
    Vector3 extents;  // half the size
    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    bool Contains(const Vector3& p) const {
        const Vector3 lo = min(), hi = max();
        // Faces are included, so a point exactly on the surface counts as inside.
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    bool Intersects(const Bounds& o) const {
        const Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        // Two boxes overlap only if their ranges overlap on all three axes. Touching counts: 0..1
        // and 1..2 on x pass because 1 >= 1.
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
};

// A default matrix is the identity. Perspective and Ortho depend on that, since they write only
// the cells that differ from it.
struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // m[col][row]
    static Matrix4 Identity() { return {}; }
    static Matrix4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
    static Matrix4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);  // GL clip space
    static Matrix4 Ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    Matrix4 operator*(const Matrix4& o) const;
    // Includes the translation and divides by w when it is neither 0 nor 1, so a projection gives
    // normalised device coordinates. The Vector4 product keeps w undivided.
    Vector3 MultiplyPoint(const Vector3& p) const;
    Vector3 MultiplyVector(const Vector3& v) const;
    Vector4 operator*(const Vector4& v) const;
    // Returns the identity when the determinant is too close to zero to divide by.
    Matrix4 inverse() const;  // general 4x4 inverse
    // Points to 16 floats, column by column, the order OpenGL expects without transposing. The
    // pointer is valid only while this matrix exists, so don't keep one taken from a temporary.
    const float* data() const { return &m[0][0]; }
};

}  // namespace eng
