// The sample screen's wiring: a status label that reports what the controls did (plays, volume,
// sound, name, picked list entry, joystick direction), so the screen shows it works.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace engine {

class Joystick;
class Label;
class RectTransform;
class Slider;
class Toggle;

class DemoScreen : public Component {
 public:
  void OnPlayClicked();
  void OnVolumeChanged(float value);
  void OnSoundToggled(bool on);
  void OnNameEdited(std::string name);
  int Plays() const { return plays_; }

  void OnCreate() override;
  void OnFrame() override;
  void Visit(FieldVisitor& v) override;

 private:
  void Show();

  Ref<Label> status_;
  Ref<Joystick> joystick_;
  Ref<RectTransform> listContent_;
  Ref<Slider> volumeSlider_;
  Ref<Toggle> soundToggle_;
  int plays_ = 0;
  float volume_ = 0;
  bool sound_ = true;
  std::string name_;
  std::string picked_ = "none";
  std::string shown_;
};

}  // namespace engine
