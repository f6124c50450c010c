// Sound clips: PCM samples decoded from WAV files under the assets folder, found by asset path
// ("sounds/laser" is assets/sounds/laser.wav) and cached. A clip knows nothing of the device; the
// audio system converts it to the device's format when it first plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
 public:
  // Decodes a WAV file (PCM 8/16/24/32-bit or 32-bit float, mono or stereo). On failure returns
  // null and sets *error to "<file>: byte <offset>: <reason>".
  static std::shared_ptr<AudioClip> FromFile(const std::string& filePath, std::string assetPath, std::string* error);
  // Interleaved 16-bit samples, for clips made in code.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, int sampleRate, int channels,
                                                std::vector<int16_t> samples);

  // The cached clip of an asset path; null (reported once as an error) when it is missing or broken.
  // Paths are relative to the assets folder, without ".." and without the ".wav" ending.
  static std::shared_ptr<AudioClip> Load(std::string_view assetPath);
  // The same without the log: null with the reason in *error, every time it is asked (data that
  // names the clip reports it where it names it).
  static std::shared_ptr<AudioClip> Find(std::string_view assetPath, std::string* error);
  static void SetAssetsRoot(std::string folder);
  static const std::string& AssetsRoot();
  static void ClearCache();

  const std::string& Path() const { return path_; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  int64_t Frames() const { return channels_ > 0 ? static_cast<int64_t>(samples_.size()) / channels_ : 0; }
  // Seconds at pitch 1.
  double Length() const { return sampleRate_ > 0 ? static_cast<double>(Frames()) / sampleRate_ : 0.0; }
  const std::vector<int16_t>& Samples() const { return samples_; }

 private:
  AudioClip() = default;
  std::string path_;
  int sampleRate_ = 0;
  int channels_ = 0;
  std::vector<int16_t> samples_;
};

}  // namespace engine
