// The game's sound and feedback, for the whole run (it rides the long-lived game manager): it
// answers every cue (GameCues) as config/Feedback says, with a one-shot on its own audio source,
// a camera shake (only while a level is played), an effect spawned where the cue happened; plays
// one music loop per screen kind (menu, level, results) with cross-fades; and while slow motion is
// on in a level lowers the effects' pitch (the "Sfx" mixer group) and ducks the music. The player's
// volumes ("MusicVolume", "SfxVolume", decibels, in the preference store) go to the mixer at start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/GameCues.h"

namespace engine {
class AudioSource;
}
class FeedbackCues;

class FeedbackDirector : public engine::Component {
 public:
  engine::Ref<FeedbackCues> cues;

  static FeedbackDirector* Instance() { return instance_.Get(); }
  // The screen kind whose music plays: "Menu", "Level", "Results" (empty before the first).
  const std::string& Screen() const { return screen_; }
  bool SlowMotion() const { return slow_; }
  // The player's volumes from the preference store onto the mixer (0 dB when never set).
  static void ApplyStoredVolumes();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnFrame() override;

 private:
  struct Track {
    engine::Ref<engine::AudioSource> source;
    std::string screen;
    float volume = 0;  // the entry's
    float level = 0;   // now, 0 .. 1 of it
  };
  void OnCue(const GameCue& cue);
  void SetScreen(std::string_view screen);
  float NextUnit();  // 0 .. 1, from its own numbers

  engine::Ref<engine::AudioSource> sfx_;
  std::vector<Track> tracks_;
  std::vector<double> lastPlayed_;  // per cue, real time
  std::string screen_;
  bool slow_ = false;
  float duck_ = 1;  // gain on the music, 1 .. the duck's
  uint32_t noise_ = 0x2545F491u;
  engine::ListenerId listener_ = 0;

  static inline engine::Ref<FeedbackDirector> instance_;
};
