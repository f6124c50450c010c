// Tries out a path traversal: from the path's start it moves its object along the path at `speed`
// distance units a second. An open path holds it at its end.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SmoothPath;
}

class PathTest : public engine::Component {
 public:
  engine::Ref<engine::SmoothPath> path;
  float speed = 0;

  float Distance() const { return distance_; }

  void Visit(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnFrame() override;

 private:
  void MoveTo(float distance);

  float distance_ = 0;
  bool reachedEnd_ = false;  // for the trace: the end is told once
};
