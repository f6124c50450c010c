/*
 * Turns one mixer volume on or off and shows the result on a label and an image. The stored
 * preference is the only record of the choice: IsOn reads it again on each call, so Toggle must
 * save the new value before Refresh redraws from it. Missing label, image, audio system or click
 * player are skipped, and the choice is still saved.
 */
#include "game/ui/USoundToggle.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Trace.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/RefField.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/AudioPlayer.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"

void USoundToggle::Visit(engine::FieldVisitor& v) {
  v.Field("parameter", parameter);
  v.Field("label", label);
  v.Field("image", image);
  v.Field("onText", onText);
  v.Field("offText", offText);
  v.Field("onColor", onColor);
  v.Field("offColor", offColor);
  // Checked only while fields are being read in.
  if (v.IsReading() && parameter != "MusicVolume" && parameter != "SfxVolume" && parameter != "MasterVolume")
    v.ReportError("parameter", "names one of the mixer's volumes: MusicVolume, SfxVolume or MasterVolume");
}

bool USoundToggle::IsOn() const {
  // A preference never saved reads as 0 dB, which counts as on; exactly the silent level counts as
  // off.
  return engine::PreferenceStore::GetFloat(parameter, 0.0f) > engine::AudioMixer::kSilentDecibels;
}

void USoundToggle::OnFirstFrame() { Refresh(); }

void USoundToggle::Toggle() {
  // Taken before the store changes, because IsOn answers from the store.
  const bool on = !IsOn();
  engine::PreferenceStore::SetFloat(parameter, on ? 0.0f : engine::AudioMixer::kSilentDecibels);
  if (engine::AudioSystem* audio = engine::AudioSystem::Current()) Extensions::EnableAudio(audio->Mixer(), parameter, on);
  engine::trace::Write("event", "USoundToggle.Toggle", engine::trace::Args().Add(parameter).Add(on));
  // Heard when the effects come back on; silent when they go.
  if (AudioPlayer* sound = GameManager::audioPlayer()) sound->Play("sounds/click");
  Refresh();
}

void USoundToggle::Refresh() {
  const bool on = IsOn();
  if (engine::Label* l = label.Get()) l->SetText(on ? onText : offText);
  if (engine::Image* i = image.Get()) i->SetColor(on ? onColor : offColor);
}
