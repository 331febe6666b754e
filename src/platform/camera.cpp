/*
 * Keeps cameras, lights and vignette volumes listed in their world's RenderList while they are
 * enabled, and picks from those lists the one that counts: the main camera, the main light, the
 * active volume. The camera's pick is cached for a frame and guarded by a version counter that
 * enabling or disabling a camera raises; the others are searched on each call. The rest converts
 * between world, viewport and screen points. Screen conversions go through the viewport ones,
 * which share the same field of view and aspect formulas, so the two directions must be changed
 * together.
 */
#include "platform/camera.h"

#include "platform/ui.h"

#include <cmath>

#include "platform/input.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace eng {

// The numbers must match the order of the enumerators. "Color" is a second spelling of SolidColor,
// both being 1.
REFLECT_ENUM(Camera::ClearFlags, {{"Skybox", 0}, {"SolidColor", 1}, {"Color", 1}});
REFLECT_ENUM(Light::Type, {{"Directional", 0}, {"Point", 1}});

REFLECT(Camera, "Camera") {
    REFLECT_FIELDS(fieldOfView, nearClipPlane, farClipPlane, clearFlags, backgroundColor, depth, targetRect);
}

REFLECT(Light, "Light") {
    r.field("type", &Light::lightType);
    REFLECT_FIELDS(color, intensity);
}

REFLECT(PostProcessVolume, "PostProcessVolume") {
    REFLECT_FIELDS(vignetteEnabled, vignetteIntensity, vignetteColor, vignetteSmoothness);
}

REFLECT(PostProcessLayer, "PostProcessLayer") {}

// ---- camera ----

void Camera::OnEnable() {
    // Raising the version makes MainIn search again even within the same frame, so a camera
    // enabled now can become main at once.
    auto& list = world()->Get<RenderList>();
    RenderList::Add(list.cameras, this);
    ++list.cameraVersion;
}

void Camera::OnDisable() {
    auto& list = world()->Get<RenderList>();
    RenderList::Remove(list.cameras, this);
    ++list.cameraVersion;
}

// The first active camera tagged MainCamera wins outright; otherwise the lowest depth does, and a
// tie keeps the earlier in the list. With untagged depths 2, 0, 0 the second camera is chosen.
// There is one cache slot, so alternating between worlds searches each time.
Camera* Camera::MainIn(World& world) {
    // Cached for the frame: game code asks for the main camera many times per frame.
    static World* cachedWorld = nullptr;
    static int cachedFrame = -1;
    static uint32_t cachedVersion = 0;
    static Ref<Camera> cached;
    auto& list = world.Get<RenderList>();
    // A hit needs the same world, frame and version. A change of tag or depth raises no version,
    // so it may go unnoticed until the next frame.
    if (cachedWorld == &world && cachedFrame == Time::frameCount && cachedVersion == list.cameraVersion) {
        Camera* c = cached.get();
        if (c && c->isActiveAndEnabled()) return c;
        // Having found no camera is a valid cached answer too; a dangling reference is not, and
        // leads to a new search.
        if (!c && !cached.dangling()) return nullptr;
    }
    Camera* best = nullptr;
    for (Camera* c : list.cameras) {
        // A dangling targetRect still marks a viewport camera, so losing its rectangle does not
        // let it become the main one.
        if (!c->isActiveAndEnabled() || c->targetRect || c->targetRect.dangling()) continue;
        if (c->CompareTag("MainCamera")) {
            best = c;
            break;
        }
        if (!best || c->depth < best->depth) best = c;
    }
    cachedWorld = &world;
    cachedFrame = Time::frameCount;
    cachedVersion = list.cameraVersion;
    cached = best;
    return best;
}

Camera* Camera::main() {
    World* w = World::current();
    return w ? MainIn(*w) : nullptr;
}

// A height of 0 gives 1, which avoids dividing by zero.
float Camera::ScreenAspect() {
    return Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 1.0f;
}

Matrix4 Camera::cameraToWorldMatrix() const {
    const Transform* t = transform();
    return Matrix4::TRS(t->position(), t->rotation(), Vector3::one());
}

Matrix4 Camera::worldToCameraMatrix() const {
    // Inverse of a rotation + translation: transpose the rotation, rotate the negated position.
    const Transform* t = transform();
    const Quaternion inv = t->rotation().inverse();
    // As p = R * v + t, v = inv(R) * p + inv(R) * -t. An unrotated camera at (0, 0, -10) thus sees
    // the world origin at (0, 0, 10), a depth of 10.
    return Matrix4::TRS(inv * -t->position(), inv, Vector3::one());
}

Matrix4 Camera::ProjectionMatrix(float aspect) const {
    return Matrix4::Perspective(fieldOfView, aspect > 0.0f ? aspect : 1.0f, nearClipPlane, farClipPlane);
}

// With a 90 degree field of view tanHalf is 1, so a view point (0, 5, 10) gives ndcY 0.5 and
// viewport y 0.75. The z returned is the undivided depth; behind the camera it is negative and x
// and y come out mirrored, so callers should check it first.
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 v = worldToCameraMatrix().MultiplyPoint(world);
    const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    const float aspect = ScreenAspect();
    // Perspective divide by the depth; a point on the camera plane has no screen position.
    const float z = std::fabs(v.z) > 1e-6f ? v.z : 1e-6f;
    const float ndcX = v.x / (z * tanHalf * aspect);
    const float ndcY = v.y / (z * tanHalf);
    return {ndcX * 0.5f + 0.5f, ndcY * 0.5f + 0.5f, v.z};
}

// Undoes the divide by multiplying with the depth: viewport y 0.75 at depth 10 and 90 degrees
// gives view y 5 again. At depth 0 every point lands on the camera itself.
Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
    const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    const float aspect = ScreenAspect();
    const Vector3 view{(vp.x * 2.0f - 1.0f) * vp.z * tanHalf * aspect, (vp.y * 2.0f - 1.0f) * vp.z * tanHalf, vp.z};
    return cameraToWorldMatrix().MultiplyPoint(view);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 vp = WorldToViewportPoint(world);
    return {vp.x * static_cast<float>(Screen::width), vp.y * static_cast<float>(Screen::height), vp.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
    // A screen size of 0 counts as 1 pixel, so the division stays finite.
    const float w = Screen::width > 0 ? static_cast<float>(Screen::width) : 1.0f;
    const float h = Screen::height > 0 ? static_cast<float>(Screen::height) : 1.0f;
    return ViewportToWorldPoint({s.x / w, s.y / h, s.z});
}

Ray Camera::ViewportPointToRay(const Vector3& vp) const {
    // Starts on the near plane, like phone engines, so hits closer than the near plane are ignored.
    const Vector3 origin = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane});
    // The near plane must lie off the camera's position, or the difference has no direction.
    // Distances along the ray count from the near plane: with it at 0.3, a depth of 10 straight
    // ahead is 9.7 along the ray.
    const Vector3 dir = (origin - transform()->position()).normalized();
    return {origin, dir};
}

Ray Camera::ScreenPointToRay(const Vector3& s) const {
    const float w = Screen::width > 0 ? static_cast<float>(Screen::width) : 1.0f;
    const float h = Screen::height > 0 ? static_cast<float>(Screen::height) : 1.0f;
    return ViewportPointToRay({s.x / w, s.y / h, 0.0f});
}

// ---- light ----

Vector3 Light::direction() const { return transform()->forward(); }

void Light::OnEnable() { RenderList::Add(world()->Get<RenderList>().lights, this); }
void Light::OnDisable() { RenderList::Remove(world()->Get<RenderList>().lights, this); }

// Searches on each call, so a changed intensity counts at once; equal intensities keep the earlier
// light in the list.
Light* Light::MainIn(World& world) {
    Light* best = nullptr;
    for (Light* l : world.Get<RenderList>().lights) {
        if (l->lightType != Type::Directional || !l->isActiveAndEnabled()) continue;
        if (!best || l->intensity > best->intensity) best = l;
    }
    return best;
}

Light* Light::main() {
    World* w = World::current();
    return w ? MainIn(*w) : nullptr;
}

// ---- post-processing ----

void PostProcessVolume::OnEnable() { RenderList::Add(world()->Get<RenderList>().volumes, this); }
void PostProcessVolume::OnDisable() { RenderList::Remove(world()->Get<RenderList>().volumes, this); }

// List order alone decides between several volumes; their settings are not blended.
PostProcessVolume* PostProcessVolume::ActiveIn(World& world) {
    for (PostProcessVolume* v : world.Get<RenderList>().volumes)
        if (v->vignetteEnabled && v->isActiveAndEnabled()) return v;
    return nullptr;
}

}  // namespace eng
