// Scene-wide lighting settings: the ambient colour, the sky picture the sky ambient takes its
// colours from, and distance fog (linear between a start and an end distance, or exponential by a
// density). One block for the running game; scenes and levels set it.
#pragma once

#include "engine/core/Color.h"
#include <string>

#include "engine/core/FieldVisitor.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  // The flat ambient: used when the sky ambient is off.
  Color ambientColor{0.35f, 0.38f, 0.45f, 1.0f};
  // A texture path: with the sky ambient on, light from above takes the colour of the picture's top
  // rows and light from below that of its bottom rows. Empty: the camera's sky gradient, when it
  // clears to one, else the flat ambient.
  std::string skyPicture;
  bool fog = false;
  FogMode fogMode = FogMode::Linear;
  Color fogColor{0.7f, 0.75f, 0.85f, 1.0f};
  float fogDensity = 0.01f;
  float fogStartDistance = 20.0f;
  float fogEndDistance = 150.0f;

  static RenderSettings& Current();
  void Visit(FieldVisitor& v);
};

}  // namespace engine

SKYRAIL_ENUM(engine::FogMode, Linear, Exponential, ExponentialSquared);
