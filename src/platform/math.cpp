/*
 * Holds the heavier rotation and matrix math behind the inline value types. Quaternions are built
 * from a direction or blended here, then read back as Euler angles or turned into a matrix by TRS.
 * Projection and TRS matrices combine through the matrix product and are applied to points,
 * directions or four-component vectors. Nothing keeps state between calls, so call order matters
 * only where products are composed. Degenerate input such as a zero direction or a singular matrix
 * gives an identity result instead of an error.
 */
#include "platform/math.h"

namespace eng {

namespace {
// Brings an angle into [0, 360). fmod keeps the sign of its input, so -30 stays -30 and then
// becomes 330. The last check matters for tiny negatives: -1e-9 + 360 rounds to exactly 360 in
// float, and that must come out as 0.
float Wrap360(float deg) {
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    if (deg >= 360.0f) deg -= 360.0f;
    return deg;
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
    // Rotation matrix of q = Ry * Rx * Rz; pitch is asin(-m12) where m12 = 2(yz - wx).
    Quaternion q = normalized();
    // With the matrix expanded, this is sin(pitch). Rounding can carry it just past 1, where asin
    // would return NaN, hence the clamp on the next line.
    float sinPitch = -2.0f * (q.y * q.z - q.w * q.x);
    sinPitch = Mathf::Clamp(sinPitch, -1.0f, 1.0f);
    float pitch, yaw, roll;
    if (std::fabs(sinPitch) > 0.99999f) {
        // Gimbal lock: fold roll into yaw.
        pitch = std::asin(sinPitch);
        // Near straight up or down, yaw and roll turn about the same axis and only their
        // combination can be recovered. With roll fixed at 0, the first matrix column gives that
        // combined yaw: Euler(90, 30, 10) reads back as about (90, 20, 0), which is the same
        // rotation.
        yaw = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        roll = 0.0f;
    } else {
        pitch = std::asin(sinPitch);
        // Both atan2 arguments here, and for roll below, carry a factor cos(pitch), which cancels
        // while it is positive. It shrinks to 0 at the poles, so this branch stops about a quarter
        // of a degree short of them.
        yaw = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        roll = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    return {Wrap360(pitch * kRad2Deg), Wrap360(yaw * kRad2Deg), Wrap360(roll * kRad2Deg)};
}

Quaternion Quaternion::LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
    Vector3 f = forwardIn.normalized();
    // normalized() returns the zero vector for a near-zero direction, so this catches a missing
    // direction and yields no rotation.
    if (f.sqrMagnitude() < 1e-12f) return identity();
    // up x forward gives right in this right-handed frame. The order matters, since swapping the
    // operands would mirror the basis. A zero up vector also ends in the fallback below, because
    // the cross product vanishes.
    Vector3 r = Vector3::Cross(upIn, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // forward parallel to up: pick any perpendicular right axis
        r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::right(), f);
    }
    r = r.normalized();
    // f and r are already perpendicular unit vectors, so u needs no normalising. It replaces the
    // caller's up, which may lean towards forward.
    Vector3 u = Vector3::Cross(f, r);
    // Matrix with columns r, u, f -> quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    // The locals are named row then column, the reverse of Matrix4::m. The trace equals 4w² - 1,
    // so s in the first branch is 4w. The other branches solve for whichever of x, y or z is
    // largest, which keeps the divisor at about 2 or more. Looking along -z with up +y gives
    // diagonal (-1, 1, -1), takes the y branch with s = 4 and yields (0, 1, 0, 0), a half turn
    // about y.
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

// Expects unit quaternions, as the inputs are not normalised here. t outside 0..1 continues the
// turn past either end. From identity to a 90 degree yaw, theta is 45 degrees; t = 1/3 gives
// weights 0.707 and 0.366, which is a 30 degree yaw.
Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t) {
    Quaternion b = bIn;
    float cosT = Dot(a, b);
    // q and -q are the same rotation, so negating b when the dot product is negative makes the
    // blend take the shorter way round.
    if (cosT < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosT = -cosT;
    }
    // For nearly equal rotations sin(theta) approaches 0 and the division below loses precision,
    // so a normalised straight blend is used. This also keeps a dot product rounded above 1 away
    // from acos.
    if (cosT > 0.9995f) {
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .normalized();
    }
    float theta = std::acos(cosT);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

// Cheaper than Slerp, with no trigonometry, but the turning speed is not constant between the
// ends. After the sign flip, unit inputs are at most a quarter turn apart as 4D vectors, so the
// blend cannot shrink to zero before it is normalised.
Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& bIn, float t) {
    t = Mathf::Clamp01(t);
    Quaternion b = bIn;
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}

// Gives the turn between two rotations in degrees, 0 to 180. The absolute value makes q and -q
// count as equal, and the factor 2 is there because quaternions store half angles. Differences
// below about 0.16 degrees are reported as exactly 0.
float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::fabs(Dot(a.normalized(), b.normalized()));
    d = std::min(d, 1.0f);
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

// Builds translate * rotate * scale, so a point is scaled first, then rotated, then moved. Each
// rotation column is multiplied by the scale of its own axis. The rotation is normalised first
// because these formulas describe a pure rotation only for a unit quaternion.
Matrix4 Matrix4::TRS(const Vector3& t, const Quaternion& rIn, const Vector3& s) {
    Quaternion r = rIn.normalized();
    float xx = r.x * r.x, yy = r.y * r.y, zz = r.z * r.z;
    float xy = r.x * r.y, xz = r.x * r.z, yz = r.y * r.z;
    float wx = r.w * r.x, wy = r.w * r.y, wz = r.w * r.z;
    Matrix4 M;
    M.m[0][0] = (1 - 2 * (yy + zz)) * s.x;
    M.m[0][1] = (2 * (xy + wz)) * s.x;
    M.m[0][2] = (2 * (xz - wy)) * s.x;
    M.m[0][3] = 0;
    M.m[1][0] = (2 * (xy - wz)) * s.y;
    M.m[1][1] = (1 - 2 * (xx + zz)) * s.y;
    M.m[1][2] = (2 * (yz + wx)) * s.y;
    M.m[1][3] = 0;
    M.m[2][0] = (2 * (xz + wy)) * s.z;
    M.m[2][1] = (2 * (yz - wx)) * s.z;
    M.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
    M.m[2][3] = 0;
    M.m[3][0] = t.x;
    M.m[3][1] = t.y;
    M.m[3][2] = t.z;
    M.m[3][3] = 1;
    return M;
}

Matrix4 Matrix4::Perspective(float fovYDeg, float aspect, float n, float f) {
    // Maps view space with the camera looking along +z into GL clip space.
    float t = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
    Matrix4 M;
    // Needs aspect non-zero, f different from n and a field of view between 0 and 180 degrees. A
    // 90 degree view gives t = 1.
    M.m[0][0] = t / aspect;
    M.m[1][1] = t;
    M.m[2][2] = (f + n) / (f - n);
    // Copies view z into clip w, so the later divide shrinks distant things. With n = 1 and f = 3
    // the depth row is 2z - 3: z = 1 gives -1/1 = -1 and z = 3 gives 3/3 = 1.
    M.m[2][3] = 1.0f;
    M.m[3][2] = -2.0f * f * n / (f - n);
    // The matrix starts as identity, so this 1 has to be cleared or w would become z + 1.
    M.m[3][3] = 0.0f;
    return M;
}

Matrix4 Matrix4::Ortho(float l, float r, float b, float t, float n, float f) {
    Matrix4 M;
    // Maps l..r and b..t onto -1..1; with l = 0 and r = 800, x = 400 lands on 0. Each pair of
    // limits must differ.
    M.m[0][0] = 2.0f / (r - l);
    M.m[1][1] = 2.0f / (t - b);
    // Here z = -n maps to -1 and z = -f to +1, so depth runs along -z, the opposite sign to
    // Perspective.
    M.m[2][2] = -2.0f / (f - n);
    M.m[3][0] = -(r + l) / (r - l);
    M.m[3][1] = -(t + b) / (t - b);
    M.m[3][2] = -(f + n) / (f - n);
    return M;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 R;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            // The right-hand matrix acts first: (A * B) * p equals A * (B * p).
            for (int k = 0; k < 4; ++k) s += m[k][r] * o.m[c][k];
            R.m[c][r] = s;
        }
    return R;
}

Vector3 Matrix4::MultiplyPoint(const Vector3& p) const {
    float x = m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
    float y = m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1];
    float z = m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2];
    float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
    // Affine matrices leave w at 1 and skip the divide. When w is 0 there is no finite point, and
    // the undivided coordinates are returned.
    if (w != 0.0f && w != 1.0f) return {x / w, y / w, z / w};
    return {x, y, z};
}

// Leaves out the translation column, so it suits directions and offsets. Scale still applies, so a
// unit vector may come back with another length.
Vector3 Matrix4::MultiplyVector(const Vector3& v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Vector4 Matrix4::operator*(const Vector4& v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * v.w,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * v.w,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * v.w,
            m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3] * v.w};
}

// Divides the matrix of signed cofactors by the determinant. The flat index is column * 4 + row.
Matrix4 Matrix4::inverse() const {
    const float* a = data();
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4 R;
    // R is still the identity here, so a matrix that flattens space, such as a TRS with one scale
    // of 0, yields identity with no other sign of failure. A uniform scale below about 2e-7 falls
    // under this limit too.
    if (std::fabs(det) < 1e-20f) return R;
    float invDet = 1.0f / det;
    float* o = &R.m[0][0];
    for (int i = 0; i < 16; ++i) o[i] = inv[i] * invDet;
    return R;
}

}  // namespace eng
