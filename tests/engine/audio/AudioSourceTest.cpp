// Sources driven by the frames of a world, with the system silent (headless): play, stop, loop,
// pause, one-shots, effective volume, and the designer path through the type registry.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Trace.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/JsonReader.h"

using namespace engine;

namespace {

// One step of the tests' clock, in seconds; the frame counts below are worked out from it.
constexpr float kFrame = 1.0f / 60.0f;

// Makes a mono clip in memory, so its length is exact and no file is needed: 0.25 s is 11025
// samples. The constant sample value doesn't matter, as the tests look at time and volume, not at
// the sound.
std::shared_ptr<AudioClip> Tone(double seconds) {
  return AudioClip::FromSamples("test/tone", 44100, 1, std::vector<int16_t>(static_cast<size_t>(seconds * 44100), 1000));
}

// The world is declared before the audio system that is built on it, so it is created first and
// destroyed last. Swapping the two members would break that.
class AudioSourceTest : public ::testing::Test {
 protected:
  // Without a device, playback time moves only with world.Frame, which makes the frame counts
  // below repeatable.
  void SetUp() override { audio.SetHeadless(true); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  AudioSource& Source(std::shared_ptr<AudioClip> clip) {
    auto& s = world.CreateObject("Speaker").AddComponent<AudioSource>();
    s.SetClip(std::move(clip));
    return s;
  }
  World world;
  AudioSystem audio{world};
};

}  // namespace

// The first frame after Play doesn't count towards playback time, so n frames advance a sound by n
// - 1. The other tests' frame counts rest on this too.
TEST_F(AudioSourceTest, PlaysForTheClipsLengthThenStops) {
  auto& s = Source(Tone(0.25));
  EXPECT_FALSE(s.IsPlaying());
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_FALSE(audio.DeviceOpen());
  Frames(14);  // 13 frames counted: 0.217 s
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_NEAR(s.PlaybackTime(), 13 * kFrame, 1e-4);
  // Now 16 frames have counted, 0.267 s, which is past the clip's 0.25 s.
  Frames(3);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(audio.ActiveVoices(), 0);

  s.Play();
  Frames(5);
  s.Play();  // restarts from the beginning rather than adding a voice
  EXPECT_EQ(audio.ActiveVoices(), 1);
  EXPECT_EQ(s.PlaybackTime(), 0);
  s.Stop();
  EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioSourceTest, LoopsUntilStoppedAndPitchScalesTime) {
  auto& s = Source(Tone(0.1));
  s.loop = true;
  s.Play();
  // Nearly a second of a 0.1 s clip: it has wrapped several times, and the reported time must stay
  // inside the clip.
  Frames(60);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_LT(s.PlaybackTime(), 0.1);
  s.Stop();
  Frames(1);
  EXPECT_FALSE(s.IsPlaying());

  s.loop = false;
  s.pitch = 2;
  s.Play();
  Frames(5);  // 4 frames counted at double speed: 0.133 s of a 0.1 s clip
  EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapAndEndAfterTheirClip) {
  auto& s = Source(Tone(1.0));
  s.loop = true;
  s.Play();
  auto blip = Tone(0.25);
  s.PlayOneShot(blip);
  // The first one-shot counts four of these five frames, so the two start at different times and
  // end at different times.
  Frames(5);
  s.PlayOneShot(blip, 0.5f);
  EXPECT_EQ(s.OneShotsPlaying(), 2);
  s.Play();  // restarting the clip leaves the one-shots alone
  EXPECT_EQ(s.OneShotsPlaying(), 2);
  Frames(11);  // the first has counted 15 frames, 0.25 s
  EXPECT_EQ(s.OneShotsPlaying(), 1);
  // The second one-shot counted 10 of the previous 11 frames; these 5 bring it to 15 as well, its
  // full 0.25 s.
  Frames(5);
  EXPECT_EQ(s.OneShotsPlaying(), 0);
  EXPECT_TRUE(s.IsPlaying());

  s.PlayOneShot(blip);
  s.PlayOneShot(std::shared_ptr<AudioClip>());  // a missing clip does nothing
  EXPECT_EQ(s.OneShotsPlaying(), 1);
  // Stop ends the looping clip and the one-shot together.
  s.Stop();
  EXPECT_EQ(audio.ActiveVoices(), 0);
}

// The two pauses differ in what they report: a paused source says it isn't playing, while a paused
// application leaves IsPlaying true. Both hold the playback time exactly where it was.
TEST_F(AudioSourceTest, PausesHoldTimeForTheSourceAndForTheApplication) {
  auto& s = Source(Tone(0.25));
  s.Play();
  Frames(6);
  double at = s.PlaybackTime();
  s.Pause();
  EXPECT_FALSE(s.IsPlaying());
  Frames(60);
  EXPECT_EQ(s.PlaybackTime(), at);
  s.UnPause();
  EXPECT_TRUE(s.IsPlaying());

  s.PlayOneShot(Tone(0.1));
  audio.SetPaused(true);
  Frames(60);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(s.OneShotsPlaying(), 1);
  EXPECT_EQ(s.PlaybackTime(), at);
  audio.SetPaused(false);
  // More than enough for both: the clip had 5 frames counted and needs about 10 more, and the 0.1
  // s one-shot needs about 6.
  Frames(20);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.OneShotsPlaying(), 0);
}

// Covers three ways to lose a source: disabling the component, deactivating its object and
// destroying the object. Each must free the voices, the one-shot's included.
TEST_F(AudioSourceTest, DisablingOrDestroyingEndsEverySound) {
  auto& a = Source(Tone(1));
  a.Play();
  a.PlayOneShot(Tone(1));
  a.SetEnabled(false);
  EXPECT_FALSE(a.IsPlaying());
  EXPECT_EQ(audio.ActiveVoices(), 0);

  auto& b = Source(Tone(1));
  b.Play();
  b.Object().SetActive(false);
  EXPECT_EQ(audio.ActiveVoices(), 0);
  b.Object().SetActive(true);
  b.Play();
  Destroy(b.Object());
  // The voice count is checked after one more frame, not straight after Destroy.
  Frames(1);
  EXPECT_EQ(audio.ActiveVoices(), 0);
}

// With both groups at -6 dB the result is 0.5 x 0.501 x 0.501, about 0.126.
TEST_F(AudioSourceTest, EffectiveVolumeIsSourceVolumeTimesTheGroupChain) {
  auto& s = Source(Tone(1));
  s.volume = 0.5f;
  s.outputGroup = "Music";
  EXPECT_FLOAT_EQ(s.EffectiveVolume(), 0.5f);
  audio.Mixer().SetFloat("MasterVolume", -6);
  audio.Mixer().SetFloat("MusicVolume", -6);
  EXPECT_NEAR(s.EffectiveVolume(), 0.5f * 0.501f * 0.501f, 1e-3f);
  // Sfx was left at full volume, so only Master still lowers the sound. The volume follows the
  // group named at the moment of asking.
  s.outputGroup = "Sfx";
  EXPECT_NEAR(s.EffectiveVolume(), 0.5f * 0.501f, 1e-3f);
  s.mute = true;
  EXPECT_EQ(s.EffectiveVolume(), 0);
  s.mute = false;
  audio.Mixer().SetFloat("MasterVolume", -80);
  EXPECT_EQ(s.EffectiveVolume(), 0);
}

// Uses no fixture, because the fixture would create an audio system. Calls on a source must then
// be harmless, and its effective volume is 0.
TEST(AudioSourceWithoutSystemTest, DoesNothing) {
  World world;
  auto& s = world.CreateObject("Speaker").AddComponent<AudioSource>();
  s.SetClip(Tone(1));
  s.Play();
  s.PlayOneShot(Tone(1));
  world.Frame(kFrame);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.OneShotsPlaying(), 0);
  EXPECT_EQ(s.EffectiveVolume(), 0);
}

// A source made by name from data plays its clip when it wakes, as a scene loader would build it.
TEST_F(AudioSourceTest, RegisteredSourceReadsItsFieldsAndPlaysOnAwake) {
  RegisterAudioTypes();
  // Registering again must not add the methods a second time; the count of "Play" below checks
  // this.
  RegisterAudioTypes();
  const TypeInfo* type = TypeRegistry::Instance().Find("AudioSource");
  ASSERT_TRUE(type && type->isComponent && type->createComponent);
  ASSERT_TRUE(type->FindMethod("Play"));
  EXPECT_EQ(std::count_if(type->methods.begin(), type->methods.end(), [](auto& m) { return m.name == "Play"; }), 1);

  auto component = type->createComponent();
  // A plain pointer kept for the checks, since the component itself is moved into its object
  // later. The type's own conversion gives the address that the cast to AudioSource needs.
  auto* source = static_cast<AudioSource*>(type->fromComponent(component.get()));
  Json good = Json::parse(R"({"clip": "sounds/coin", "volume": 0.8, "loop": false, "outputGroup": "Sfx"})");
  JsonReader reader(good);
  ASSERT_TRUE(reader.ReadObject(*source)) << reader.ErrorText();
  EXPECT_EQ(source->clip, "sounds/coin");
  EXPECT_FLOAT_EQ(source->volume, 0.8f);

  // Both values are out of range, and both must be reported: reading goes on after the first
  // error, and each message starts with the field's path.
  Json bad = Json::parse(R"({"volume": 3, "pitch": 0})");
  AudioSource scratch;
  JsonReader badReader(bad);
  EXPECT_FALSE(badReader.ReadObject(scratch));
  ASSERT_EQ(badReader.Errors().size(), 2u);
  EXPECT_EQ(badReader.Errors()[0].Message(), "/volume: must be between 0 and 1");
  EXPECT_EQ(badReader.Errors()[1].Message(), "/pitch: must be between 0.1 and 3");

  std::vector<SceneObject*> roots;
  {
    // Inside the scope the object is put together without waking, so the source's fields are in
    // place before WakeTrees starts it.
    World::BuildScope build(world);
    auto& o = world.CreateObject("Coin");
    o.AddComponent(std::move(component), TraitsOf<AudioSource>(type));
    roots.push_back(&o);
  }
  world.WakeTrees(roots);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Clip()->Length(), 0.25, 1e-4);
  // 16 frames counted, 0.267 s, so the 0.25 s coin sound has ended.
  Frames(17);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, GroupPitchLowersNewSoundsAndReturnsLoopsToIt) {
  // A group at half pitch: a one-shot started then keeps its rate after the group comes back; a
  // loop follows the group both ways; each start, change and stop is a "sound" trace line.
  const std::string path = ::testing::TempDir() + "/audio-pitch-trace.jsonl";
  ASSERT_TRUE(trace::Open(path));
  auto& loop = Source(Tone(0.2));
  loop.outputGroup = "Sfx";
  loop.loop = true;
  auto& shot = Source(Tone(0.2));
  shot.outputGroup = "Sfx";
  shot.pitch = 1.5f;
  // Set before either sound starts: the loop runs at 1 x 0.5 and the shot at 1.5 x 0.5 = 0.75.
  audio.Mixer().SetPitch("Sfx", 0.5f);
  loop.Play();
  shot.Play();
  Frames(11);  // 10 frames counted at 0.75: 0.125 s of 0.2
  EXPECT_TRUE(shot.IsPlaying());
  EXPECT_NEAR(shot.PlaybackTime(), 10 * kFrame * 0.75, 1e-4);
  audio.Mixer().SetPitch("Sfx", 1);
  // The loop stands at about 0.083 s here and gains 0.033 s in two frames, so it doesn't wrap at
  // 0.2 s and the difference can be compared directly.
  const double before = loop.PlaybackTime();
  Frames(2);
  EXPECT_NEAR(loop.PlaybackTime() - before, 2 * kFrame, 1e-4);  // back at the loop's own rate
  EXPECT_NEAR(shot.PlaybackTime(), 12 * kFrame * 0.75, 1e-4);   // the one-shot kept its start's
  loop.Stop();
  // Closed before the file is read back. The shot has played only 0.15 s of its 0.2 s by now, so
  // it adds no end of its own to the trace.
  trace::Close();
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.find("\"kind\":\"sound\"") != std::string::npos) lines.push_back(line);
  // Four lines: two starts, one pitch change and one stop. The shot adds no pitch line, as it kept
  // its rate. The last argument is the rate: 0.5 and 0.75 at the start, then 1.0 for the loop.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("\"Audio.Loop\",\"args\":[\"test/tone\",\"Sfx\",1.0,0.5]"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"Audio.Play\",\"args\":[\"test/tone\",\"Sfx\",1.0,0.75]"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("\"Audio.Pitch\",\"args\":[\"test/tone\",\"Sfx\",1.0,1.0]"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("\"Audio.Stop\""), std::string::npos) << lines[3];
}
