// A feature plugs extra passes into the pipeline (an outline, a blur, a glow): Create runs once
// when it joins, AddPasses for every camera of every frame while it is active.
#pragma once

#include <string>

namespace engine {

class Pipeline;

class RendererFeature {
 public:
  explicit RendererFeature(std::string name) : name_(std::move(name)) {}
  virtual ~RendererFeature() = default;

  const std::string& Name() const { return name_; }
  bool IsActive() const { return active_; }
  void SetActive(bool active) { active_ = active; }

  virtual void Create() {}
  // Enqueue passes with pipeline.EnqueuePass; pipeline.CurrentCamera() is the camera being drawn.
  virtual void AddPasses(Pipeline& pipeline) = 0;

 private:
  std::string name_;
  bool active_ = true;
};

}  // namespace engine
