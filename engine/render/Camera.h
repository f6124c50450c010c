// Cameras: a perspective (or orthographic) view from the object's transform, what it clears to
// (a colour, a vertical sky gradient, depth only, nothing), the layers it sees, its depth in the
// draw order and its viewport. Screen points are pixels from the bottom-left corner of the screen.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector4.h"
#include "engine/data/LayerMask.h"
#include "engine/render/Ray.h"

namespace engine {

class RenderTexture;

enum class CameraClear { Sky, SolidColor, Depth, Nothing };

// A viewport in 0..1 of the screen: x, y from the bottom-left, width, height.
struct ViewportRect {
  float x = 0, y = 0, width = 1, height = 1;
  void Visit(FieldVisitor& v);
};

class Camera : public Component {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  // The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
  static Camera* Main();
  // Enabled cameras on active objects, in enabling order.
  static const std::vector<Camera*>& All();
  // The size of the screen in pixels; the render system keeps it current, headless runs set it.
  static void SetScreenSize(int width, int height);
  static int ScreenWidth();
  static int ScreenHeight();

  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float NearClipPlane() const { return near_; }
  void SetNearClipPlane(float d) { near_ = d; }
  float FarClipPlane() const { return far_; }
  void SetFarClipPlane(float d) { far_ = d; }
  bool Orthographic() const { return orthographic_; }
  void SetOrthographic(bool on) { orthographic_ = on; }
  // Half the view's height in world units, for orthographic cameras.
  float OrthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float s) { orthographicSize_ = s; }
  CameraClear ClearFlags() const { return clear_; }
  void SetClearFlags(CameraClear c) { clear_ = c; }
  Color BackgroundColor() const { return background_; }
  void SetBackgroundColor(Color c) { background_ = c; }
  Color SkyTopColor() const { return skyTop_; }
  Color SkyBottomColor() const { return skyBottom_; }
  void SetSkyColors(Color top, Color bottom) {
    skyTop_ = top;
    skyBottom_ = bottom;
  }
  float Depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }
  LayerMask CullingMask() const { return cullingMask_; }
  void SetCullingMask(LayerMask mask) { cullingMask_ = mask; }
  const ViewportRect& Rect() const { return rect_; }
  void SetRect(const ViewportRect& r) { rect_ = r; }
  // Draws into this texture instead of the screen when set.
  const std::shared_ptr<RenderTexture>& TargetTexture() const { return targetTexture_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> t) { targetTexture_ = std::move(t); }

  // Pixel size of the viewport (of the target texture when there is one).
  int PixelWidth() const;
  int PixelHeight() const;
  float Aspect() const;

  // Left-handed view space looking along +z.
  Matrix4x4 WorldToCameraMatrix() const;
  Matrix4x4 ProjectionMatrix() const;
  // An aspect other than the camera's own (the render scale keeps it; tests use it).
  Matrix4x4 ProjectionMatrix(float aspect) const;

  // x, y in screen pixels from the bottom-left, z the distance in front of the camera.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The inverse: z is the distance in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ScreenPointToRay(Vector2 screen) const { return ScreenPointToRay(Vector3(screen, 0)); }
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Ray ViewportPointToRay(Vector3 viewport) const;

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;
  // Designer fields: fieldOfView, nearClipPlane, farClipPlane, orthographic, orthographicSize,
  // clearFlags, backgroundColor, skyTopColor, skyBottomColor, depth, cullingMask, rect.
  void Visit(FieldVisitor& v) override;

 private:
  Vector3 ViewportToScreen(Vector3 viewport) const;
  Vector3 ScreenToViewport(Vector3 screen) const;

  float fieldOfView_ = 60.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  bool orthographic_ = false;
  float orthographicSize_ = 5.0f;
  CameraClear clear_ = CameraClear::Sky;
  Color background_{0.19f, 0.3f, 0.47f, 1.0f};
  Color skyTop_{0.35f, 0.55f, 0.9f, 1.0f};
  Color skyBottom_{0.85f, 0.9f, 1.0f, 1.0f};
  float depth_ = 0;
  LayerMask cullingMask_{0xFFFFFFFFu};
  ViewportRect rect_;
  std::shared_ptr<RenderTexture> targetTexture_;
  bool listed_ = false;
};

}  // namespace engine

SKYRAIL_ENUM(engine::CameraClear, Sky, SolidColor, Depth, Nothing);
