// The world's renderer: in phase 9 it draws the world's enabled cameras in depth order through
// the pipeline onto the screen target the platform gave it. Without a target (headless runs, no
// GL context) it does nothing. The world owns it: the application asks for it at start-up
// (`world.System<RenderSystem>()`), and it goes with the world.
#pragma once

#include <cstdint>

#include "engine/core/World.h"
#include "engine/render/Pipeline.h"

namespace engine {

class RenderSystem : public WorldSystem {
 public:
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // The framebuffer to present into (0: the window's back buffer) and its size in pixels; the GL
  // context must be current whenever the world renders. Also sets the camera screen size.
  void SetTarget(uint32_t framebuffer, int width, int height);
  // Back to drawing nothing.
  void ClearTarget();
  bool HasTarget() const { return hasTarget_; }

  Pipeline& GetPipeline() { return pipeline_; }
  // The render system of a world, or null (the interface finds its overlay host here).
  static RenderSystem* Of(const World& world);
  int SystemOrder() const override { return 0; }
  void OnRender() override;
  // Draws a frame now (tests, tools); the same as the world's phase 9.
  void RenderFrame();

 private:
  friend class World;
  explicit RenderSystem(World& world) : world_(world) {}

  World& world_;
  Pipeline pipeline_;
  bool hasTarget_ = false;
  FrameInput frame_;
  std::vector<Renderer*> renderers_;
};

}  // namespace engine
