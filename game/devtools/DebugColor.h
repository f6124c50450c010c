// Logs the grey value of its colour whenever the colour is changed (a developer tuning a palette).
#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

class DebugColor : public engine::Component {
 public:
  engine::Color color{1, 1, 1, 1};

  // 0.299 r + 0.587 g + 0.114 b.
  static float Grayscale(const engine::Color& c);
  // "Grayscale 0.5"
  static std::string Message(const engine::Color& c);
  void SetColor(const engine::Color& c);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
};
