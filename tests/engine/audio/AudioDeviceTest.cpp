// The device path, on SDL's dummy driver (it consumes sound in real time without hardware): sounds
// end when the mixer says so, and turning headless on mid-play hands the voices to the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

using namespace engine;

TEST(AudioDeviceTest, PlaysThroughTheMixerAndFallsBackToTheClock) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  World world;
  AudioSystem audio(world);
  auto& click = world.CreateObject("Click").AddComponent<AudioSource>();
  auto& hum = world.CreateObject("Hum").AddComponent<AudioSource>();
  click.SetClip(AudioClip::Load("sounds/click"));
  hum.SetClip(AudioClip::Load("sounds/laser_loop"));
  ASSERT_TRUE(click.Clip() && hum.Clip());
  hum.loop = true;
  hum.pitch = 1.5f;  // converted through a pretended source rate
  hum.Play();
  if (!audio.DeviceOpen()) GTEST_SKIP() << "no dummy audio driver here; the silent path is covered elsewhere";
  click.Play();
  click.PlayOneShot(click.Clip(), 0.3f);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((click.IsPlaying() || click.OneShotsPlaying() > 0) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    world.Frame(0.005f);
  }
  EXPECT_FALSE(click.IsPlaying());
  EXPECT_EQ(click.OneShotsPlaying(), 0);
  EXPECT_TRUE(hum.IsPlaying());

  audio.SetPaused(true);
  world.Frame(0.1f);
  EXPECT_TRUE(hum.IsPlaying());
  audio.SetPaused(false);

  // A group's pitch change restarts the loop at the new rate on the device, without a gap.
  audio.Mixer().SetPitch("Master", 0.8f);
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    world.Frame(0.005f);
    EXPECT_TRUE(hum.IsPlaying());
  }
  audio.Mixer().SetPitch("Master", 1);
  world.Frame(0.005f);
  EXPECT_TRUE(hum.IsPlaying());
  EXPECT_EQ(audio.ActiveVoices(), 1);

  audio.SetHeadless(true);
  EXPECT_FALSE(audio.DeviceOpen());
  EXPECT_TRUE(hum.IsPlaying());
  click.Play();
  for (int i = 0; i < 10; ++i) world.Frame(0.01f);
  EXPECT_FALSE(click.IsPlaying());  // 30 ms on the clock
  EXPECT_TRUE(hum.IsPlaying());
}
