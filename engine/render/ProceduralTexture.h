// Textures described by a few numbers in asset data instead of an image file: a two-colour
// gradient, value noise or a checkerboard. Generate() makes the pixels.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/FieldVisitor.h"
#include "engine/render/Texture.h"

namespace engine {

enum class ProceduralTextureKind { Gradient, Noise, Checker };

struct ProceduralTexture {
  ProceduralTextureKind kind = ProceduralTextureKind::Checker;
  int width = 64;
  int height = 64;
  Color colorA = Color::White();
  Color colorB = Color::Black();
  // Checker: squares across the texture; noise: cells across it; gradient: unused.
  float scale = 8.0f;
  bool vertical = true;  // gradient direction: colorA at the bottom (or left), colorB at the top
  int seed = 1;
  bool pointFilter = false;

  void Visit(FieldVisitor& v);

  // Sizes are clamped to 1..4096.
  std::shared_ptr<Texture2D> Generate() const;
};

}  // namespace engine

SKYRAIL_ENUM(engine::ProceduralTextureKind, Gradient, Noise, Checker);
