// An ordered list of textures (asset paths), kept as designer data.
#pragma once

#include <string>
#include <vector>

#include "engine/data/Asset.h"
#include "engine/core/FieldVisitor.h"

class TextureContainer : public engine::Asset {
 public:
  std::vector<std::string> Textures;
  void Visit(engine::FieldVisitor& v) { v.Field("Textures", Textures); }
};
