// A step the pipeline runs at a named point of a camera's frame. Renderer features make passes once
// and enqueue them for every camera of every frame. For each pass the pipeline calls Configure (with
// the camera target's description: allocate temporaries, choose a target and its clear), binds that
// target (the camera's when none was chosen) and clears it, then calls Execute; after the camera's
// last pass, FrameCleanup releases what Configure allocated.
#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/core/FieldVisitor.h"
#include "engine/render/RenderTargetId.h"
#include "engine/render/RenderTexture.h"

namespace engine {

class RenderContext;

// Points of a camera's frame, in the order they come; passes at the same point run in enqueue order.
enum class RenderPassEvent {
  BeforeRendering = 0,
  BeforeOpaque = 100,
  AfterOpaque = 200,
  BeforeTransparent = 300,
  AfterTransparent = 400,
  BeforePostProcess = 500,
  AfterPostProcess = 600,
  AfterRendering = 700,
};

// What a pass's target is cleared of before it executes (there is no stencil).
enum class ClearFlag { None = 0, Color = 1, Depth = 2, All = 3 };

// A rectangle of a target's pixels, from the bottom-left corner.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

class RenderPass {
 public:
  explicit RenderPass(std::string name, RenderPassEvent event = RenderPassEvent::AfterOpaque)
      : name_(std::move(name)), event_(event) {}
  virtual ~RenderPass() = default;

  const std::string& Name() const { return name_; }
  RenderPassEvent Event() const { return event_; }
  void SetEvent(RenderPassEvent e) { event_ = e; }

  virtual void Configure(RenderContext& context, const RenderTextureDescriptor& cameraTarget) {
    (void)context;
    (void)cameraTarget;
  }
  virtual void Execute(RenderContext& context) = 0;
  virtual void FrameCleanup(RenderContext& context) { (void)context; }

  // From Configure: where Execute draws, and what is cleared first.
  void ConfigureTarget(RenderTargetId target) {
    target_ = target;
    hasTarget_ = true;
  }
  void ConfigureClear(ClearFlag flags, Color color) {
    clear_ = flags;
    clearColor_ = color;
  }
  // Execute draws only inside this rectangle of the target (the clear still covers the target):
  // a full-screen pass over a small part of the picture pays for that part.
  void ConfigureScissor(PixelRect rect) {
    scissor_ = rect;
    hasScissor_ = true;
  }

  // Pipeline side: forgotten before every Configure, so a pass that chooses nothing draws into
  // the camera target without a clear.
  void ResetTarget() {
    hasTarget_ = false;
    target_ = RenderTargetId::CameraTarget();
    clear_ = ClearFlag::None;
    hasScissor_ = false;
  }
  bool HasScissor() const { return hasScissor_; }
  const PixelRect& Scissor() const { return scissor_; }
  bool HasTarget() const { return hasTarget_; }
  const RenderTargetId& Target() const { return target_; }
  ClearFlag Clear() const { return clear_; }
  Color ClearColor() const { return clearColor_; }

 private:
  std::string name_;
  RenderPassEvent event_;
  RenderTargetId target_;
  bool hasTarget_ = false;
  ClearFlag clear_ = ClearFlag::None;
  Color clearColor_ = Color(0, 0, 0, 0);
  PixelRect scissor_;
  bool hasScissor_ = false;
};

}  // namespace engine

SKYRAIL_ENUM(engine::RenderPassEvent, BeforeRendering, BeforeOpaque, AfterOpaque, BeforeTransparent,
             AfterTransparent, BeforePostProcess, AfterPostProcess, AfterRendering);
