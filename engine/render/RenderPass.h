// A step the pipeline runs at a named point of a camera's frame. Renderer features make passes
// and enqueue them each frame; Execute records or issues its drawing through the context.
#pragma once

#include <string>

#include "engine/core/FieldVisitor.h"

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

class RenderPass {
 public:
  explicit RenderPass(std::string name, RenderPassEvent event = RenderPassEvent::AfterOpaque)
      : name_(std::move(name)), event_(event) {}
  virtual ~RenderPass() = default;

  const std::string& Name() const { return name_; }
  RenderPassEvent Event() const { return event_; }
  void SetEvent(RenderPassEvent e) { event_ = e; }

  virtual void Execute(RenderContext& context) = 0;

 private:
  std::string name_;
  RenderPassEvent event_;
};

}  // namespace engine

SKYRAIL_ENUM(engine::RenderPassEvent, BeforeRendering, BeforeOpaque, AfterOpaque, BeforeTransparent,
             AfterTransparent, BeforePostProcess, AfterPostProcess, AfterRendering);
