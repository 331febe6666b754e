// Props the main camera is about to fly through are not drawn for it.
//
// The follow camera trails the soldier through the track's gates and cylinder rows; for the few
// frames in which its near plane is inside such a prop, a wall of glass or a gate beam would
// fill the screen. A renderer is hidden from the main camera while its world box comes within
// `Reach` (the near plane's corners plus a margin) of the short stretch of the view axis in front
// of the camera (kLookAhead: what it covers in a few frames, well short of the soldier it trails).
// A prop is hidden whole: once one of its pieces is reached, the pieces beside it (the renderers
// under the same parent: the cylinder's back panel, the gun inside it) go too while they are
// within kPropReach of the camera, so no half of a prop hangs in front of the lens. Characters
// (anything under an animator) are never hidden: the close-up cameras frame them on purpose.
// Large renderers (the road, the ground, buildings: any box more than kNearHideMaxSize across on
// some axis) are always drawn, and the sky never takes part. Viewport cameras (the shop's gun
// preview) draw everything. Drawing only: nothing the game does depends on it.
#pragma once

#include "platform/math.h"

namespace eng {

class NearCamera {
public:
    // Boxes wider, taller or longer than this (world units) are never hidden.
    static constexpr float kNearHideMaxSize = 12.0f;
    // What the camera may cover before the prop would show inside its near plane.
    static constexpr float kMargin = 1.0f;
    // The stretch of the view axis in front of the camera that props are kept clear of.
    static constexpr float kLookAhead = 1.5f;
    // How near the other pieces of a reached prop must be to go with it.
    static constexpr float kPropReach = 6.0f;
    // The reached props remembered per frame (past that, props are hidden piece by piece).
    static constexpr int kMaxProps = 16;

    // The radius around the camera's view axis inside which props are hidden, for a perspective
    // camera with the given near plane, vertical field of view (degrees) and aspect (width / height).
    static float Reach(float nearClip, float fieldOfViewDeg, float aspect);

    // True when the box `local` under `localToWorld` is no more than kNearHideMaxSize across on
    // every axis and comes within `reach` of the segment from `cameraPos` along `forward` (unit)
    // for `lookAhead` (sampled at its ends and middle, which `reach` > lookAhead / 2 covers).
    static bool Hides(const Matrix4& localToWorld, const Bounds& local, const Vector3& cameraPos,
                      const Vector3& forward, float lookAhead, float reach);

    // The props reached this frame, by the parent of their pieces (a fixed list: no allocation).
    void Clear() { count_ = 0; }
    void Mark(const void* prop) {
        if (count_ < kMaxProps && !Marked(prop)) props_[count_++] = prop;
    }
    bool Marked(const void* prop) const {
        for (int i = 0; i < count_; ++i)
            if (props_[i] == prop) return true;
        return false;
    }

private:
    const void* props_[kMaxProps] = {};
    int count_ = 0;
};

}  // namespace eng
