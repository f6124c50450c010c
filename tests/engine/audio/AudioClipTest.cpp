// WAV loading: the generated clips, the decodings we accept, and clear errors for broken files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Shifting the bytes out one at a time, lowest first, gives WAV's little-endian order on any host:
// 0x1234 becomes 34 12 00 00.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Copies exactly four characters and no terminator, so an id must be padded to four, as in "fmt "
// with its trailing space.
void PutId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// Builds a 24-byte chunk: 8 of header and 16 of body. A negative blockAlign means "derive it", so
// 2 channels of 16 bits give 4; passing a value lets a test contradict the other fields.
Bytes FmtChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int blockAlign = -1) {
  Bytes b;
  PutId(b, "fmt ");
  Put32(b, 16);
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  uint16_t align = blockAlign >= 0 ? static_cast<uint16_t>(blockAlign) : static_cast<uint16_t>(channels * bits / 8);
  Put32(b, rate * align);
  Put16(b, align);
  Put16(b, bits);
  return b;
}
// declaredSize changes only the number in the header, never the payload, which is how a truncated
// file is imitated.
Bytes DataChunk(const Bytes& payload, int declaredSize = -1) {
  Bytes b;
  PutId(b, "data");
  Put32(b, declaredSize >= 0 ? static_cast<uint32_t>(declaredSize) : static_cast<uint32_t>(payload.size()));
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
// Joins the chunks in the order given, so a test can also put them in the wrong order. The first
// one starts at byte 12, after "RIFF", the size and "WAVE".
Bytes Riff(std::initializer_list<Bytes> chunks) {
  Bytes body;
  for (auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  PutId(b, "RIFF");
  // The RIFF size leaves out its own 8-byte header but counts the 4 bytes of "WAVE", hence the +
  // 4.
  Put32(b, static_cast<uint32_t>(body.size() + 4));
  PutId(b, "WAVE");
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Gives each test its own directory for files and collects logged errors. The assets root, the
// clip cache and the log listeners are static state shared by the tests, so SetUp and TearDown
// both put the root back to "assets".
class AudioClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("skyrail-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    logging::SetConsoleEnabled(false);
    // The callback captures this, so it has to be removed in TearDown, before the fixture goes
    // away. The message arrives as a view and is stored as a string of its own.
    listener = logging::AddListener([this](LogType type, std::string_view m) {
      if (type == LogType::Error) errors.emplace_back(m);
    });
    AudioClip::SetAssetsRoot("assets");
    AudioClip::ClearCache();
  }
  void TearDown() override {
    logging::RemoveListener(listener);
    logging::SetConsoleEnabled(true);
    AudioClip::SetAssetsRoot("assets");
    fs::remove_all(dir);
  }
  std::string Write(const std::string& name, const Bytes& bytes) {
    std::string path = (dir / name).string();
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  fs::path dir;
  int listener = 0;
  std::vector<std::string> errors;
};

}  // namespace

TEST_F(AudioClipTest, GeneratedClipsLoadWithTheirLengthAndRate) {
  struct Case {
    const char* path;
    double length;
  } cases[] = {{"sounds/laser", 0.4}, {"sounds/laser_loop", 0.4}, {"sounds/explosion", 0.8},
               {"sounds/click", 0.03}, {"sounds/coin", 0.25}};
  for (auto c : cases) {
    auto clip = AudioClip::Load(c.path);
    ASSERT_TRUE(clip) << c.path;
    EXPECT_EQ(clip->Path(), c.path);
    EXPECT_EQ(clip->SampleRate(), 44100);
    EXPECT_EQ(clip->Channels(), 1);
    // The tolerance is one sample at 44100 Hz, so rounding a length to whole samples passes: 0.03
    // s is 1323 samples.
    EXPECT_NEAR(clip->Length(), c.length, 1.0 / 44100) << c.path;
    EXPECT_EQ(AudioClip::Load(c.path), clip) << "cached";
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(AudioClipTest, DecodesEveryAcceptedSampleFormatTo16Bits) {
  // 8-bit stereo: 128 is silence; float clamps; 24-bit keeps the top 16 bits.
  Bytes eight = {128, 255, 0, 128};
  Bytes floats;
  for (float f : {0.5f, -2.0f}) {
    // memcpy takes the float's bit pattern without breaking aliasing rules, and Put32 then stores
    // it in file order.
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(floats, u);
  }
  // Two little-endian samples: 0x123400 loses its low byte and becomes 0x1234, and 0xFFFFFF is -1
  // and stays -1.
  Bytes twentyFour = {0x00, 0x34, 0x12, 0xFF, 0xFF, 0xFF};
  struct Case {
    Bytes file;
    int channels;
    // Samples are interleaved by channel. An 8-bit value v becomes (v - 128) * 256, so 255 gives
    // 32512 and 0 gives -32768. Floats scale by 32767 and truncate: 0.5 gives 16383, and -2 is
    // first clamped to -1.
    std::vector<int16_t> samples;
  } cases[] = {
      {Riff({FmtChunk(1, 2, 8000, 8), DataChunk(eight)}), 2, {0, 127 << 8, -128 << 8, 0}},
      {Riff({FmtChunk(3, 1, 48000, 32), DataChunk(floats)}), 1, {16383, -32767}},
      {Riff({FmtChunk(1, 1, 22050, 24), DataChunk(twentyFour)}), 1, {0x1234, -1}},
  };
  int n = 0;
  for (auto& c : cases) {
    std::string error;
    auto clip = AudioClip::FromFile(Write("ok" + std::to_string(n++) + ".wav", c.file), "x", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Channels(), c.channels);
    EXPECT_EQ(clip->Samples(), c.samples);
  }
}

TEST_F(AudioClipTest, BrokenFilesFailWithTheFileAndThePlace) {
  Bytes pcm(8, 0);
  struct Case {
    const char* name;
    Bytes file;
    // A part of the expected message. The offsets follow from the builders: the format tag sits at
    // 12 + 8 = 20, and a chunk after "fmt " starts at 12 + 24 = 36.
    const char* reason;
  } cases[] = {
      {"empty.wav", {}, "byte 0: not a WAV file"},
      {"text.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "byte 0: not a WAV file"},
      {"nofmt.wav", Riff({}), "no 'fmt ' chunk"},
      {"nodata.wav", Riff({FmtChunk(1, 1, 44100, 16)}), "no 'data' chunk"},
      {"order.wav", Riff({DataChunk(pcm), FmtChunk(1, 1, 44100, 16)}), "byte 12: 'data' chunk before the 'fmt ' chunk"},
      {"truncated.wav", Riff({FmtChunk(1, 1, 44100, 16), DataChunk(pcm, 4000)}), "byte 36: chunk 'data' says 4000 bytes"},
      {"adpcm.wav", Riff({FmtChunk(2, 1, 44100, 4), DataChunk(pcm)}), "byte 20: format 2 is not PCM or float"},
      {"surround.wav", Riff({FmtChunk(1, 6, 44100, 16), DataChunk(pcm)}), "6 channels"},
      {"align.wav", Riff({FmtChunk(1, 2, 44100, 16, 3), DataChunk(pcm)}), "block size 3"},
      {"rate.wav", Riff({FmtChunk(1, 1, 0, 16), DataChunk(pcm)}), "sample rate 0 Hz"},
      {"silent.wav", Riff({FmtChunk(1, 1, 44100, 16), DataChunk({})}), "no samples"},
  };
  for (auto& c : cases) {
    std::string path = Write(c.name, c.file);
    std::string error;
    EXPECT_FALSE(AudioClip::FromFile(path, "x", &error)) << c.name;
    // The message has to name the file as well as the reason, so that a log line is enough to find
    // it.
    EXPECT_NE(error.find(path + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(AudioClipTest, MissingOrUnsafeAssetsAreReportedOnceAndGiveNoClip) {
  // Names now resolve inside the test's directory, so "bad" finds the file written below and
  // "nope" finds nothing.
  AudioClip::SetAssetsRoot(dir.string());
  Write("bad.wav", {'R', 'I', 'F', 'F'});
  EXPECT_FALSE(AudioClip::Load("nope"));
  EXPECT_FALSE(AudioClip::Load("nope"));
  EXPECT_FALSE(AudioClip::Load("bad"));
  for (const char* unsafe : {"../sounds/coin", "/etc/passwd", "sounds//coin", ""}) EXPECT_FALSE(AudioClip::Load(unsafe));
  // One error for "nope" despite two loads, one for "bad" and one for each of the four rejected
  // names: 1 + 1 + 4 = 6. ASSERT stops here on a mismatch, since the lines below index the list.
  ASSERT_EQ(errors.size(), 6u);
  EXPECT_NE(errors[0].find((dir / "nope.wav").string() + ": cannot open"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find((dir / "bad.wav").string()), std::string::npos) << errors[1];
  // A rejected name is quoted as it was asked for, not as a path under the root.
  EXPECT_NE(errors[2].find("\"../sounds/coin\""), std::string::npos) << errors[2];
}
