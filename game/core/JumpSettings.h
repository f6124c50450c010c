// The jump record a jump zone hands to the hero with its jump event: how to fly to and along the
// zone's path. Lives here because the event bus carries it; the jump zone refers to it by its own
// nested name.
#pragma once

#include <string>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/data/RefField.h"

struct JumpSettings {
  float speedOnPath = 6;
  bool jumpWithoutTap = false;
  bool isFinishSpline = false;
  bool isBossSpline = false;
  engine::Ref<engine::SceneObject> path;

  void Visit(engine::FieldVisitor& v) {
    v.Field("speedOnPath", speedOnPath);
    v.Field("jumpWithoutTap", jumpWithoutTap);
    v.Field("isFinishSpline", isFinishSpline);
    v.Field("isBossSpline", isBossSpline);
    v.Field("path", path);
  }
  std::string TraceJson() const;
};
