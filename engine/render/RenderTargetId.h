// Names a place to draw or read: the camera's target (the scaled 3D image), a temporary render
// texture by shader property id, a render texture, or the screen.
#pragma once

#include <string_view>

namespace engine {

class RenderTexture;

struct RenderTargetId {
  enum class Kind { CameraTarget, Temporary, Texture, Screen };
  Kind kind = Kind::CameraTarget;
  int nameId = -1;
  RenderTexture* texture = nullptr;

  RenderTargetId() = default;
  // A temporary render texture made with GetTemporaryRT under this property id.
  RenderTargetId(int propertyId) : kind(Kind::Temporary), nameId(propertyId) {}  // NOLINT: ids convert freely
  RenderTargetId(RenderTexture& t) : kind(Kind::Texture), texture(&t) {}        // NOLINT
  static RenderTargetId CameraTarget() { return {}; }
  static RenderTargetId Screen() {
    RenderTargetId r;
    r.kind = Kind::Screen;
    return r;
  }
  bool operator==(const RenderTargetId&) const = default;
};

// A render target known by a shader property name: Init takes the name, Identifier() names the
// temporary texture allocated under it.
struct RenderTargetHandle {
  int id = -1;
  void Init(std::string_view shaderProperty);
  RenderTargetId Identifier() const { return RenderTargetId(id); }
};

}  // namespace engine
