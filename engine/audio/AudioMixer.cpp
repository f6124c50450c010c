/*
 * Keeps the groups in one vector as a tree of parent indexes, with Master at index 0 and a group's
 * parent standing before it. Gain and Pitch start at the named group and multiply their way up to
 * Master, while SetFloat reaches a group's decibels through its parameter name. Groups are added
 * but never removed, so an index stays valid.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

float AudioMixer::DecibelsToGain(float decibels) {
  if (!(decibels > kSilentDecibels)) return 0.0f;  // also catches NaN
  return std::pow(10.0f, std::min(decibels, kMaxDecibels) / 20.0f);
}

float AudioMixer::GainToDecibels(float gain) {
  // Zero, negative and NaN gains all fail this test, so the logarithm sees positive numbers only.
  if (!(gain > 0.0f)) return kSilentDecibels;
  return std::clamp(20.0f * std::log10(gain), kSilentDecibels, kMaxDecibels);
}

AudioMixer::AudioMixer() {
  // Master must come first: index 0 is the fallback in Gain and Pitch, and its parent of -1 ends
  // their walks.
  groups_.push_back({"Master", -1, "MasterVolume", 0, 1});
  AddGroup("Music", "Master", "MusicVolume");
  AddGroup("Sfx", "Master", "SfxVolume");
}

bool AudioMixer::AddGroup(std::string name, std::string_view parent, std::string parameter) {
  if (name.empty() || IndexOf(name) >= 0) return false;
  int parentIndex = IndexOf(parent.empty() ? std::string_view("Master") : parent);
  if (parentIndex < 0) return false;
  if (!parameter.empty() && IndexOfParameter(parameter) >= 0) return false;
  groups_.push_back({std::move(name), parentIndex, std::move(parameter), 0, 1});
  return true;
}

bool AudioMixer::HasGroup(std::string_view name) const { return IndexOf(name) >= 0; }

std::string_view AudioMixer::ParentOf(std::string_view group) const {
  int i = IndexOf(group);
  return i >= 0 && groups_[i].parent >= 0 ? std::string_view(groups_[groups_[i].parent].name) : std::string_view();
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
  int i = IndexOfParameter(parameter);
  if (i < 0) return false;
  groups_[i].decibels = std::isnan(decibels) ? kSilentDecibels : std::clamp(decibels, kSilentDecibels, kMaxDecibels);
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
  int i = IndexOfParameter(parameter);
  if (i < 0) return false;
  decibels = groups_[i].decibels;
  return true;
}

float AudioMixer::Gain(std::string_view group) const {
  int i = IndexOf(group);
  if (i < 0) i = 0;
  // Sfx at -6 dB under Master at -6 dB gives about 0.5 × 0.5 = 0.25.
  float gain = 1.0f;
  // Parents always precede their children, so the walk ends at Master.
  for (; i >= 0; i = groups_[i].parent) gain *= DecibelsToGain(groups_[i].decibels);
  return gain;
}

bool AudioMixer::SetPitch(std::string_view group, float pitch) {
  int i = IndexOf(group);
  if (i < 0) return false;
  groups_[i].pitch = std::isnan(pitch) ? 1.0f : std::clamp(pitch, 0.1f, 3.0f);
  return true;
}

float AudioMixer::Pitch(std::string_view group) const {
  int i = IndexOf(group);
  if (i < 0) i = 0;
  float pitch = 1.0f;
  // The product is not clamped here: a group at 3 under a Master at 3 gives 9.
  for (; i >= 0; i = groups_[i].parent) pitch *= groups_[i].pitch;
  return pitch;
}

int AudioMixer::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AudioMixer::IndexOfParameter(std::string_view parameter) const {
  // Groups that expose nothing store an empty parameter, which an empty search would otherwise
  // match.
  if (parameter.empty()) return -1;
  for (size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].parameter == parameter) return static_cast<int>(i);
  return -1;
}

}  // namespace engine
