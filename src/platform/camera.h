// Cameras, lights and the post-processing switches: components the renderer reads each frame.
//
// Camera: looks along its transform's +z with +y up (the transform's scale is ignored). The
// renderer draws the view of Camera::main(). Screen conversions use Screen::width/height
// (input.h), which the app keeps equal to the framebuffer size; pixel coordinates have their
// origin at the bottom left, and the z of a screen point is the depth in world units in front
// of the camera (along its forward axis).
//
// Light: a directional light; the direction the light travels is the transform's forward.
// The renderer uses Light::main(): the brightest enabled directional light of the world.
//
// A camera with a `targetRect` is a UI viewport camera: it never becomes the main camera;
// instead, after the screen UI is drawn, it draws its view into the screen area of that
// rectangle (a RectTransform on a screen canvas), over the UI there, with a depth buffer of its
// own and no sky: a 3D model shown inside a panel (a shop's turning preview). It draws the
// opaque and blended renderers its frustum holds, so the objects it looks at should stand far
// from the scene's own (beyond the main camera's far plane). Its aspect is the rectangle's.
// Nothing is drawn while the rectangle is inactive or has no area.
//
// PostProcessVolume holds the vignette settings; PostProcessLayer on the camera's object lets
// that camera use them. The vignette is drawn only when the camera has an enabled
// PostProcessLayer, an enabled PostProcessVolume exists, and the quality level allows
// post-processing (quality.h). Game code destroys or disables either to switch it off.
//
// All four register with the world's RenderList (render.h) while enabled on an active object.
#pragma once

#include "platform/math.h"
#include "platform/object.h"
#include "platform/reflect.h"

namespace eng {

class RectTransform;

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
    COMPONENT(Camera)

public:
    enum class ClearFlags : uint8_t { Skybox, SolidColor };

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor = Color(0.19f, 0.30f, 0.47f);
    float depth = 0.0f;  // among several cameras without the MainCamera tag, the lowest depth is main
    // Draws into this rectangle of a screen canvas after the UI (see above); null: a scene camera.
    Ref<RectTransform> targetRect;

    // The enabled camera tagged "MainCamera" of World::current(), else the enabled camera with the
    // lowest depth (UI viewport cameras excluded); null when there is none. Looked up at most
    // once per frame.
    static Camera* main();
    static Camera* MainIn(World& world);

    // Pixel size of the screen it renders to (Screen::width/height).
    static float ScreenAspect();

    Matrix4 worldToCameraMatrix() const;            // view matrix
    Matrix4 cameraToWorldMatrix() const;            // position and rotation only
    Matrix4 ProjectionMatrix(float aspect) const;   // GL clip space
    Matrix4 projectionMatrix() const { return ProjectionMatrix(ScreenAspect()); }

    // World → pixels (origin bottom left), z = depth in front of the camera (negative behind).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // Pixels + depth → world: the inverse of WorldToScreenPoint.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // Viewport coordinates: (0, 0) bottom left, (1, 1) top right, z = depth.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    // The ray from the camera position through a pixel (z of the point is ignored).
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    void OnEnable() override;
    void OnDisable() override;
};

class Light : public Component {
    COMPONENT(Light)

public:
    // Only directional lights light the scene; Point is accepted from content and ignored.
    enum class Type : uint8_t { Directional, Point };

    Type lightType = Type::Directional;  // "type" in content (type() is the reflection lookup)
    Color color = Color(1.0f, 0.96f, 0.88f);
    float intensity = 1.0f;

    // The direction the light travels (transform forward).
    Vector3 direction() const;

    // The brightest enabled directional light in World::current(), or null.
    static Light* main();
    static Light* MainIn(World& world);

    void OnEnable() override;
    void OnDisable() override;
};

class PostProcessVolume : public Component {
    COMPONENT(PostProcessVolume)

public:
    bool vignetteEnabled = true;
    float vignetteIntensity = 0.25f;  // 0..1: how far the darkening reaches in
    Color vignetteColor = Color::black();
    float vignetteSmoothness = 0.4f;  // 0..1: softness of the edge

    // The first enabled volume in `world` that has the vignette on, or null.
    static PostProcessVolume* ActiveIn(World& world);

    void OnEnable() override;
    void OnDisable() override;
};

// Marker on a camera's object: that camera draws post-processing.
class PostProcessLayer : public Component {
    COMPONENT(PostProcessLayer)
};

}  // namespace eng
