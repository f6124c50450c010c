// The directional light: it shines along its object's forward axis with a colour and an intensity.
// The renderer lights with one, the brightest enabled one.
#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector3.h"

namespace engine {

class World;

class Light : public Component {
 public:
  // Enabled lights on active objects.
  static const std::vector<Light*>& All();
  // The brightest enabled light of a world; null when it has none.
  static Light* MainOf(const World& world);

  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  float Intensity() const { return intensity_; }
  void SetIntensity(float i) { intensity_ = i; }
  // The direction the light travels, in world space.
  Vector3 Direction() const;

  void OnEnable() override;
  void OnDisable() override;
  ~Light() override;
  // Designer fields: color, intensity.
  void Visit(FieldVisitor& v) override;

 private:
  Color color_ = Color(1.0f, 0.96f, 0.9f, 1.0f);
  float intensity_ = 1.0f;
  bool listed_ = false;
};

}  // namespace engine
