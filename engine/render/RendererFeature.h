// A feature plugs extra passes into the pipeline (an outline, a blur, a glow). It is made in code
// (Pipeline::AddFeature) or listed in the pipeline asset's "features" as {"type": ..., fields}.
// Create runs once, when it first joins a pipeline; AddPasses for every camera of every frame while
// it is active.
#pragma once

#include <string>

#include "engine/core/FieldVisitor.h"

namespace engine {

class Pipeline;

class RendererFeature {
 public:
  RendererFeature() = default;
  explicit RendererFeature(std::string name) : name_(std::move(name)) {}
  virtual ~RendererFeature() = default;
  RendererFeature(const RendererFeature&) = delete;
  RendererFeature& operator=(const RendererFeature&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool IsActive() const { return active_; }
  void SetActive(bool active) { active_ = active; }

  virtual void Create() {}
  // Enqueue passes with pipeline.EnqueuePass; pipeline.CurrentCamera() is the camera being drawn.
  virtual void AddPasses(Pipeline& pipeline) = 0;

  // Data fields: "name", "active". A derived feature calls this first, then lists its own.
  virtual void Visit(FieldVisitor& v) {
    v.Field("name", name_);
    v.Field("active", active_);
  }

  // Pipeline side: Create once.
  bool Created() const { return created_; }
  void MarkCreated() { created_ = true; }

 private:
  std::string name_;
  bool active_ = true;
  bool created_ = false;
};

}  // namespace engine
