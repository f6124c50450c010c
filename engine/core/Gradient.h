// Colour over a 0..1 parameter, as authored for particles, trails and interface fades: colour keys
// and alpha keys are kept apart (at most eight of each) and blended linearly or held per key.
#pragma once

#include <span>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

struct GradientColorKey {
  Color color;  // alpha ignored: alpha comes from the alpha keys
  float time = 0.0f;
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;
};

enum class GradientMode {
  Blend,  // linear between neighbouring keys
  Fixed,  // each key's value holds from the previous key's time up to its own
};

class Gradient {
 public:
  static constexpr int kMaxKeys = 8;

  // Opaque white, like a gradient freshly made by a designer.
  Gradient();

  // Keys are sorted by time and clamped to 0..1; beyond eight of a kind the rest are dropped with a
  // warning. An empty list means opaque white for that channel.
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  // Only the alpha keys, the same way, reusing their storage.
  void SetAlphaKeys(std::span<const GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& ColorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& AlphaKeys() const { return alphaKeys_; }
  GradientMode Mode() const { return mode_; }
  void SetMode(GradientMode mode) { mode_ = mode; }

  Color Evaluate(float t) const;

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
  GradientMode mode_ = GradientMode::Blend;
};

}  // namespace engine
