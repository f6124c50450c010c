// One-shot sounds through the audio source of its own object; sounds overlap.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class AudioPlayer : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> audioSource;

  // Clips by asset path ("sounds/click").
  void Play(const std::string& clip);
  void Play(const std::string& clip, float volume);
  void PlayRandom(const std::vector<std::string>& clips);
  void PlayRandom(const std::vector<std::string>& clips, float volume);

  void OnCreate() override;
};
