// The level sequence: one object template per level, played in order and looping.
#pragma once

#include <vector>

#include "engine/data/Asset.h"
#include "engine/data/RefField.h"
#include "engine/data/Template.h"

class LevelContainer : public engine::Asset {
 public:
  std::vector<engine::TemplateRef> levels;
  void Visit(engine::FieldVisitor& v) { v.Field("levels", levels); }
};
