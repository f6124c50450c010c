// A sound switch on the start screen: music or effects on and off. It keeps the choice in the
// preference store under the mixer's exposed volume ("MusicVolume", "SfxVolume": 0 dB on, -80 off)
// and sets the mixer at once; the game applies the stored volumes at start (FeedbackDirector).
#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

class USoundToggle : public engine::Component {
 public:
  std::string parameter = "MusicVolume";
  engine::Ref<engine::Label> label;
  engine::Ref<engine::Image> image;
  std::string onText = "MUSIC ON";
  std::string offText = "MUSIC OFF";
  engine::Color onColor{1, 0.84f, 0.3f, 1};
  engine::Color offColor{0.35f, 0.38f, 0.45f, 1};

  bool IsOn() const;
  // The button's click.
  void Toggle();

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;

 private:
  void Refresh();
};
