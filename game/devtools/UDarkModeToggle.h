// Switches the developer scene between a dark and a light colour scheme and remembers the choice.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {
class Image;
}

class UDarkModeToggle : public engine::Component {
 public:
  static constexpr const char* kKey = "IsCheatMenuDarkModeOn";
  static constexpr const char* kLabelName = "DarkModeToggleText";
  static constexpr const char* kToLight = "Light Mode";
  static constexpr const char* kToDark = "Dark Mode";

  // The colour an image takes in a scheme; false when it keeps its own.
  static bool ImageColor(const engine::Image& image, bool dark, engine::Color& out);

  void OnDarkModeToggle();
  void SetDarkMode();
  void SetLightMode();

  void OnFirstFrame() override;

 private:
  void Apply(bool dark);
};
