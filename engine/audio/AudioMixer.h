// Mixer groups: every sound plays through a named group ("Master", "Music", "Sfx" by default) whose
// volume, and its parents' volumes, scale it. Group volumes are exposed by parameter name in
// decibels, so settings screens and snapshots can set "MusicVolume" without knowing the tree.
// A group also has a pitch (1 by default) that multiplies its sounds' own and its children's: the
// game lowers the effects' pitch while the game runs slowly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer {
 public:
  static constexpr float kSilentDecibels = -80.0f;  // at or below: no sound at all
  static constexpr float kMaxDecibels = 20.0f;

  // Linear gain 10^(dB/20); -80 dB and below is 0.
  static float DecibelsToGain(float decibels);
  // The inverse; gains that would be below -80 dB give -80.
  static float GainToDecibels(float gain);

  // Master (MasterVolume), with Music (MusicVolume) and Sfx (SfxVolume) under it.
  AudioMixer();

  // Adds a group under `parent` exposing its volume as `parameter` (empty: not exposed). False when
  // the name is taken, the parent is unknown or the parameter already names another group.
  bool AddGroup(std::string name, std::string_view parent, std::string parameter);
  bool HasGroup(std::string_view name) const;
  // The parent's name, empty for Master or an unknown group.
  std::string_view ParentOf(std::string_view group) const;

  // False (and nothing changes) for a parameter no group exposes. Values clamp to [-80, 20] dB.
  bool SetFloat(std::string_view parameter, float decibels);
  bool GetFloat(std::string_view parameter, float& decibels) const;

  // Gain of the group times its parents' gains; unknown or empty names play through Master.
  float Gain(std::string_view group) const;

  // False for an unknown group. Clamped to [0.1, 3]; NaN is 1.
  bool SetPitch(std::string_view group, float pitch);
  // The group's pitch times its parents'; unknown or empty names: Master's.
  float Pitch(std::string_view group) const;

 private:
  struct Group {
    std::string name;
    int parent = -1;
    std::string parameter;
    float decibels = 0;
    float pitch = 1;
  };
  int IndexOf(std::string_view name) const;
  int IndexOfParameter(std::string_view parameter) const;
  std::vector<Group> groups_;
};

}  // namespace engine
