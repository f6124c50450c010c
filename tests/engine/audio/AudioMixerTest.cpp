// Decibel volumes and the group chain that scales every sound.
#include <gtest/gtest.h>

#include <limits>

#include "engine/audio/AudioMixer.h"

using namespace engine;

// Gain is 10^(dB/20): -20 gives 0.1 and 6 gives 1.995. From -80 down the expected gain is zero,
// and 60 is held at 10, the gain of 20 dB.
TEST(AudioMixerTest, DecibelsMapToGain) {
  struct Case {
    float decibels, gain;
  } cases[] = {{0, 1}, {-80, 0}, {-120, 0}, {-6, 0.501f}, {-20, 0.1f}, {-40, 0.01f}, {6, 1.995f}, {60, 10}};
  for (auto c : cases) {
    EXPECT_NEAR(AudioMixer::DecibelsToGain(c.decibels), c.gain, 1e-3f) << c.decibels << " dB";
    // Only values that survive the trip can be turned back: silence and a clamped level have lost
    // their original decibels.
    if (c.gain > 0 && c.decibels <= AudioMixer::kMaxDecibels) {
      EXPECT_NEAR(AudioMixer::GainToDecibels(c.gain), c.decibels, 0.02f) << c.gain;
    }
  }
  // Zero and negative gains have no logarithm, so both give the floor of -80; a NaN level counts
  // as silence.
  EXPECT_EQ(AudioMixer::GainToDecibels(0), -80);
  EXPECT_EQ(AudioMixer::GainToDecibels(-1), -80);
  EXPECT_EQ(AudioMixer::DecibelsToGain(std::numeric_limits<float>::quiet_NaN()), 0);
}

// Ui sits under Sfx, which sits under Master. With Ui at its starting volume its gain is 1 x 0.1 x
// 0.501 = 0.0501, equal to that of Sfx.
TEST(AudioMixerTest, GroupGainsMultiplyAlongTheChain) {
  AudioMixer mixer;
  ASSERT_TRUE(mixer.AddGroup("Ui", "Sfx", "UiVolume"));
  EXPECT_EQ(mixer.ParentOf("Ui"), "Sfx");
  EXPECT_EQ(mixer.ParentOf("Sfx"), "Master");
  // Master is the root, shown by an empty parent name.
  EXPECT_EQ(mixer.ParentOf("Master"), "");

  ASSERT_TRUE(mixer.SetFloat("MasterVolume", -6));
  ASSERT_TRUE(mixer.SetFloat("SfxVolume", -20));
  EXPECT_NEAR(mixer.Gain("Master"), 0.501f, 1e-3f);
  EXPECT_NEAR(mixer.Gain("Music"), 0.501f, 1e-3f);
  EXPECT_NEAR(mixer.Gain("Sfx"), 0.0501f, 1e-4f);
  EXPECT_NEAR(mixer.Gain("Ui"), 0.0501f, 1e-4f);
  EXPECT_NEAR(mixer.Gain("NoSuchGroup"), 0.501f, 1e-3f);  // plays through Master

  // Off at any level silences everything below it, and coming back restores it.
  mixer.SetFloat("SfxVolume", -80);
  EXPECT_EQ(mixer.Gain("Ui"), 0);
  EXPECT_GT(mixer.Gain("Music"), 0);
  mixer.SetFloat("SfxVolume", 0);
  mixer.SetFloat("MasterVolume", -200);  // clamps to off
  float db = 0;
  ASSERT_TRUE(mixer.GetFloat("MasterVolume", db));
  EXPECT_EQ(db, -80);
  EXPECT_EQ(mixer.Gain("Music"), 0);
}

// A refused call must leave the caller's variable and the mixer as they were: db keeps its 7, and
// Voice doesn't exist after two failed attempts.
TEST(AudioMixerTest, UnknownNamesChangeNothing) {
  AudioMixer mixer;
  float db = 7;
  EXPECT_FALSE(mixer.SetFloat("VoiceVolume", -10));
  EXPECT_FALSE(mixer.GetFloat("VoiceVolume", db));
  EXPECT_FALSE(mixer.GetFloat("", db));
  EXPECT_EQ(db, 7);
  EXPECT_FALSE(mixer.AddGroup("Music", "Master", "Other"));       // name taken
  EXPECT_FALSE(mixer.AddGroup("Voice", "Radio", "VoiceVolume"));  // no such parent
  EXPECT_FALSE(mixer.AddGroup("Voice", "Sfx", "MusicVolume"));    // parameter taken
  EXPECT_FALSE(mixer.HasGroup("Voice"));
  EXPECT_EQ(mixer.Gain("Music"), 1);
}

// Pitch multiplies down the chain like gain: Ui gets 1 x 0.8 x 0.5 = 0.4.
TEST(AudioMixerTest, GroupPitchesMultiplyAlongTheChainAndClamp) {
  AudioMixer mixer;
  ASSERT_TRUE(mixer.AddGroup("Ui", "Sfx", "UiVolume"));
  EXPECT_EQ(mixer.Pitch("Ui"), 1);
  ASSERT_TRUE(mixer.SetPitch("Sfx", 0.8f));
  ASSERT_TRUE(mixer.SetPitch("Master", 0.5f));
  EXPECT_NEAR(mixer.Pitch("Ui"), 0.4f, 1e-6f);
  EXPECT_NEAR(mixer.Pitch("Music"), 0.5f, 1e-6f);
  EXPECT_NEAR(mixer.Pitch("NoSuchGroup"), 0.5f, 1e-6f);  // plays through Master
  // Each group's own pitch is clamped to between 0.1 and 3 before multiplying, so 100 becomes 3
  // and 0 becomes 0.1.
  mixer.SetPitch("Sfx", 100);
  mixer.SetPitch("Master", 0);
  EXPECT_NEAR(mixer.Pitch("Sfx"), 0.3f, 1e-6f);  // 3 x 0.1
  // NaN counts as the neutral pitch 1, which leaves Sfx at 3 x 1.
  mixer.SetPitch("Master", std::numeric_limits<float>::quiet_NaN());
  EXPECT_NEAR(mixer.Pitch("Sfx"), 3.0f, 1e-6f);
  EXPECT_FALSE(mixer.SetPitch("Radio", 2));
}
