/*
 * Decides whether a renderer's box is close enough to the camera to be hidden: Reach turns the
 * lens into a radius, and Hides compares it with the box's distance from points ahead of the
 * camera.
 */
#include "platform/near_camera.h"

#include <algorithm>
#include <cmath>

namespace eng {

float NearCamera::Reach(float nearClip, float fieldOfViewDeg, float aspect) {
    const float halfH = nearClip * std::tan(fieldOfViewDeg * kDeg2Rad * 0.5f);
    const float halfW = halfH * aspect;
    return std::sqrt(nearClip * nearClip + halfH * halfH + halfW * halfW) + kMargin;
}

bool NearCamera::Hides(const Matrix4& m, const Bounds& local, const Vector3& cameraPos, const Vector3& forward,
                       float lookAhead, float reach) {
    const Vector3 c = m.MultiplyPoint(local.center);
    const float e[3] = {local.extents.x, local.extents.y, local.extents.z};
    const float cc[3] = {c.x, c.y, c.z};
    float half[3];
    for (int row = 0; row < 3; ++row) {
        // The world box's half size along this axis: each local axis' contribution.
        half[row] = 0.0f;
        for (int col = 0; col < 3; ++col) half[row] += std::fabs(m.m[col][row]) * e[col];
        if (2.0f * half[row] > kNearHideMaxSize) return false;
    }
    // With a lookAhead of 1.5 the samples lie 0, 0.75 and 1.5 units ahead. Only axes on which a
    // sample is outside the box add to d2, so a sample inside it gives 0 and hits.
    for (int k = 0; k < 3; ++k) {
        const Vector3 q = cameraPos + forward * (lookAhead * 0.5f * static_cast<float>(k));
        const float p[3] = {q.x, q.y, q.z};
        float d2 = 0.0f;
        for (int row = 0; row < 3; ++row) {
            const float out = std::fabs(p[row] - cc[row]) - half[row];
            if (out > 0.0f) d2 += out * out;
        }
        if (d2 <= reach * reach) return true;
    }
    return false;
}

}  // namespace eng
