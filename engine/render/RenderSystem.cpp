/*
 * Gathers one world's cameras, renderers, main light, settings and time into a frame input and
 * hands it to the pipeline. Nothing is drawn until SetTarget has given a width and height above 0.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/FrameStats.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace engine {

RenderSystem* RenderSystem::Of(const World& world) { return world.FindSystem<RenderSystem>(); }

void RenderSystem::SetTarget(uint32_t framebuffer, int width, int height) {
  frame_.framebuffer = framebuffer;
  frame_.width = width;
  frame_.height = height;
  hasTarget_ = width > 0 && height > 0;
  if (hasTarget_) Camera::SetScreenSize(width, height);
}

void RenderSystem::ClearTarget() { hasTarget_ = false; }

void RenderSystem::OnRender() {
  if (!hasTarget_) return;
  frame_stats::Scope scope(frame_stats::kRender);
  RenderFrame();
}

void RenderSystem::RenderFrame() {
  if (!hasTarget_) return;
  frame_.cameras.clear();
  // The world test leaves out cameras that belong to another world. Disabled cameras are dropped
  // here too, whereas renderers are listed below whatever their state.
  for (Camera* c : Camera::All())
    if (&c->Object().GetWorld() == &world_ && c->IsActiveAndEnabled()) frame_.cameras.push_back(c);
  renderers_.clear();
  for (Renderer* r : Renderer::All())
    if (&r->Object().GetWorld() == &world_) renderers_.push_back(r);
  // The frame points at the member list, so that list must stay unchanged while the pipeline
  // renders.
  frame_.renderers = &renderers_;
  frame_.light = Light::MainOf(world_);
  frame_.settings = &RenderSettings::Current();
  const TimeState& t = world_.GetTime();
  frame_.time = t.time;
  frame_.deltaTime = t.deltaTime;
  pipeline_.Render(frame_);
}

}  // namespace engine
