/*
 * Keeps the list of enabled cameras and converts points between world, viewport and screen pixels.
 * OnEnable, OnDisable and the destructor maintain the list that Main and All read, with listed_
 * recording membership. The forward path multiplies by the view and projection matrices, then maps
 * 0..1 viewport coordinates through rect_ to pixels. The way back rebuilds the view-space point
 * from field of view or orthographic size, so no matrix is inverted. The screen size is shared by
 * all cameras.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderTexture.h"

namespace engine {

namespace {
std::vector<Camera*>& List() {
  static std::vector<Camera*> list;
  return list;
}
int screenWidth = 540;
int screenHeight = 960;
}  // namespace

void ViewportRect::Visit(FieldVisitor& v) {
  v.Field("x", x);
  v.Field("y", y);
  v.Field("width", width);
  v.Field("height", height);
}

Camera* Camera::Main() {
  Camera* first = nullptr;
  for (Camera* c : List()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (c->Object().CompareTag(kMainCameraTag)) return c;
    // Only a fallback: the loop goes on, because a tagged camera further down the list still wins.
    if (!first) first = c;
  }
  return first;
}

const std::vector<Camera*>& Camera::All() { return List(); }

void Camera::SetScreenSize(int width, int height) {
  // At least one pixel each way, so Aspect and ScreenToViewport have nonzero divisors.
  screenWidth = std::max(1, width);
  screenHeight = std::max(1, height);
}
int Camera::ScreenWidth() { return screenWidth; }
int Camera::ScreenHeight() { return screenHeight; }

Camera::~Camera() {
  // Covers a camera destroyed while still enabled, which would otherwise leave a dangling pointer
  // in the list.
  if (listed_) std::erase(List(), this);
}

void Camera::OnEnable() {
  if (!listed_) List().push_back(this);
  listed_ = true;
}

void Camera::OnDisable() {
  if (listed_) std::erase(List(), this);
  listed_ = false;
}

int Camera::PixelWidth() const {
  if (targetTexture_) return targetTexture_->Width();
  // Rounded to the nearest pixel: a rect width of 0.5 on a 540 pixel screen gives 270, and a width
  // that rounds to 0 still gives 1.
  return std::max(1, static_cast<int>(std::lround(rect_.width * static_cast<float>(screenWidth))));
}
int Camera::PixelHeight() const {
  if (targetTexture_) return targetTexture_->Height();
  return std::max(1, static_cast<int>(std::lround(rect_.height * static_cast<float>(screenHeight))));
}
float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Transform& t = GetTransform();
  // The translation applies first, then the inverse rotation. The object's scale is left out, so
  // it can't stretch the view.
  return Matrix4x4::Rotate(Quaternion::Inverse(t.Rotation())) * Matrix4x4::Translate(-t.Position());
}

Matrix4x4 Camera::ProjectionMatrix() const { return ProjectionMatrix(Aspect()); }

Matrix4x4 Camera::ProjectionMatrix(float aspect) const {
  if (orthographic_) {
    float h = orthographicSize_, w = h * aspect;
    return Matrix4x4::Ortho(-w, w, -h, h, near_, far_);
  }
  return Matrix4x4::Perspective(fieldOfView_, aspect, near_, far_);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 view = WorldToCameraMatrix().MultiplyPoint3x4(world);
  Vector4 clip = ProjectionMatrix() * Vector4(view, 1.0f);
  // For a perspective camera w reaches zero in the plane through the camera, so a tiny value
  // stands in to keep the division finite.
  float w = std::fabs(clip.w) > 1e-7f ? clip.w : 1e-7f;
  // z is the view-space distance rather than clip depth, which is what ViewportToWorldPoint
  // expects back. It is negative behind the camera.
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
  float x = vp.x * 2.0f - 1.0f, y = vp.y * 2.0f - 1.0f;
  Vector3 view;
  if (orthographic_) {
    view = {x * orthographicSize_ * Aspect(), y * orthographicSize_, vp.z};
  } else {
    // Half the view's height at distance 1. With 60 degrees t is about 0.577, so at distance 10
    // the top edge lies 5.77 above the centre.
    float t = std::tan(fieldOfView_ * kDeg2Rad * 0.5f);
    view = {x * vp.z * t * Aspect(), y * vp.z * t, vp.z};
  }
  const Transform& tr = GetTransform();
  return tr.Position() + tr.Rotation() * view;
}

Ray Camera::ViewportPointToRay(Vector3 vp) const {
  // The incoming z is ignored; the ray starts on the near plane.
  Vector3 onNear = ViewportToWorldPoint({vp.x, vp.y, near_});
  if (orthographic_) return Ray(onNear, GetTransform().Forward());
  return Ray(onNear, onNear - GetTransform().Position());
}

Vector3 Camera::ViewportToScreen(Vector3 v) const {
  return {rect_.x * static_cast<float>(screenWidth) + v.x * static_cast<float>(PixelWidth()),
          rect_.y * static_cast<float>(screenHeight) + v.y * static_cast<float>(PixelHeight()), v.z};
}

Vector3 Camera::ScreenToViewport(Vector3 s) const {
  return {(s.x - rect_.x * static_cast<float>(screenWidth)) / static_cast<float>(PixelWidth()),
          (s.y - rect_.y * static_cast<float>(screenHeight)) / static_cast<float>(PixelHeight()), s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreen(WorldToViewportPoint(world)); }
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewport(screen)); }
Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewport(screen)); }

void Camera::Visit(FieldVisitor& v) {
  v.Field("fieldOfView", fieldOfView_);
  v.Field("nearClipPlane", near_);
  v.Field("farClipPlane", far_);
  v.Field("orthographic", orthographic_);
  v.Field("orthographicSize", orthographicSize_);
  v.Field("clearFlags", clear_);
  v.Field("backgroundColor", background_);
  v.Field("skyTopColor", skyTop_);
  v.Field("skyBottomColor", skyBottom_);
  v.Field("depth", depth_);
  v.Field("cullingMask", cullingMask_);
  v.Field("rect", rect_);
  if (v.IsReading()) {
    if (fieldOfView_ <= 0 || fieldOfView_ >= 180) v.ReportError("fieldOfView", "must be between 0 and 180 degrees");
    // Tested after every field is read, since the check needs both planes.
    if (near_ <= 0 || far_ <= near_) v.ReportError("nearClipPlane", "needs 0 < near < far");
  }
}

}  // namespace engine
