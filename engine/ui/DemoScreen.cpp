/*
 * Gathers what the sample controls report and writes it as three lines of text into one status
 * label. Each callback stores its value and calls Show, which rebuilds the text from the stored
 * state and does nothing without a label. OnCreate takes the starting values from the slider and
 * toggle and hooks up the list's buttons. OnFrame calls Show again so that the polled joystick
 * direction stays current.
 */
#include "engine/ui/DemoScreen.h"

#include <cmath>
#include <cstdio>

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneObject.h"
#include "engine/data/RefField.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void DemoScreen::OnPlayClicked() {
  ++plays_;
  Show();
}

void DemoScreen::OnVolumeChanged(float value) {
  volume_ = value;
  Show();
}

void DemoScreen::OnSoundToggled(bool on) {
  sound_ = on;
  Show();
}

void DemoScreen::OnNameEdited(std::string name) {
  name_ = std::move(name);
  Show();
}

void DemoScreen::OnCreate() {
  if (volumeSlider_) volume_ = volumeSlider_->Value();
  if (soundToggle_) sound_ = soundToggle_->IsOn();
  if (RectTransform* content = listContent_.Get()) {
    for (Button* b : content->GetComponentsInChildren<Button>(true)) {
      Ref<SceneObject> entry(&b->Object());
      // The entry is held as a Ref and tested on click, so one destroyed by then leaves picked_ as
      // it was.
      b->onClick.AddListener(*this, [this, entry] {
        if (entry) picked_ = entry->Name();
        Show();
      });
    }
  }
  Show();
}

void DemoScreen::OnFrame() { Show(); }

void DemoScreen::Show() {
  Label* status = status_.Get();
  if (!status) return;
  Vector2 stick = joystick_ ? joystick_->Direction() : Vector2::Zero();
  char line[256];
  std::snprintf(line, sizeof line, "Plays <color=#1f6feb>%d</color>   Volume <color=#1f6feb>%d</color>   Sound %s\n", plays_,
                static_cast<int>(std::lround(volume_)), sound_ ? "<color=#2da44e>on</color>" : "<color=#cf222e>off</color>");
  std::string text = line;
  text += "Name " + (name_.empty() ? std::string("-") : name_) + "   Picked " + picked_ + "\n";
  std::snprintf(line, sizeof line, "Stick %.2f, %.2f", stick.x, stick.y);
  text += line;
  // Show runs every frame, so the label is touched only when the text differs.
  if (text != shown_) {
    shown_ = text;
    status->SetText(text);
  }
}

void DemoScreen::Visit(FieldVisitor& v) {
  v.Field("status", status_);
  v.Field("joystick", joystick_);
  v.Field("listContent", listContent_);
  v.Field("volume", volumeSlider_);
  v.Field("sound", soundToggle_);
}

}  // namespace engine
