/*
 * Decodes WAV files into interleaved 16-bit samples and caches the outcome by asset path, failures
 * included. Load goes through Find, which on the first request checks the path and calls FromFile;
 * later requests get the stored clip or error. FromSamples and direct calls to FromFile leave the
 * cache alone. Changing the assets root to another folder empties it, since the same path then
 * means another file.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <map>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr size_t kMaxFileBytes = 64u << 20;  // far above any clip the game ships

// Built byte by byte, so it reads little-endian data at any alignment on any host. The top byte is
// widened to unsigned first, because shifting it as an int could run into the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct Format {
  uint16_t tag = 0;  // 1 integer PCM, 3 float
  int channels = 0;
  int rate = 0;
  int blockAlign = 0;
  int bits = 0;
};

int16_t DecodeSample(const uint8_t* p, const Format& f) {
  // Float samples are sent to the default case; by their bit count alone they would land in the
  // 32-bit integer case.
  switch (f.tag == 3 ? 0 : f.bits) {
    case 8:
      // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
      // 255 becomes 32512.
      return static_cast<int16_t>((p[0] - 128) << 8);
    case 16:
      return static_cast<int16_t>(U16(p));
    case 24:
      // Keeps the upper two of three little-endian bytes and drops the lowest; the 32-bit case
      // likewise drops two.
      return static_cast<int16_t>(U16(p + 1));
    case 32:
      return static_cast<int16_t>(U16(p + 2));
    default: {
      float v;
      uint32_t bits = U32(p);
      std::memcpy(&v, &bits, 4);
      if (!(v > -1.0f)) v = -1.0f;  // NaN and below range
      if (v > 1.0f) v = 1.0f;
      // The clamp above keeps this in range: 1.0 gives 32767, -1.0 gives -32767, and 0.5 is cut to
      // 16383.
      return static_cast<int16_t>(v * 32767.0f);
    }
  }
}

struct ClipCache {
  std::string root = "assets";
  struct Entry {
    std::shared_ptr<AudioClip> clip;
    std::string error;  // why clip is null
  };
  // The transparent comparison lets a string_view be looked up without building a string.
  std::map<std::string, Entry, std::less<>> clips;
};
ClipCache& Cache() {
  static ClipCache cache;
  return cache;
}

bool SafeAssetPath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
  // Runs once more when start equals the length, so a trailing slash yields an empty last part and
  // is refused: "sounds/" fails, "sounds/laser" passes.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& filePath, std::string assetPath, std::string* error) {
  auto fail = [&](size_t offset, const std::string& reason) -> std::shared_ptr<AudioClip> {
    if (error) *error = filePath + ": byte " + std::to_string(offset) + ": " + reason;
    return nullptr;
  };
  std::ifstream in(filePath, std::ios::binary);
  if (!in) {
    if (error) *error = filePath + ": cannot open the file";
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  char buffer[65536];
  // The last read usually comes up short and fails, yet its bytes count: a file of 100000 bytes
  // arrives as 65536 and then 34464. The next read gets nothing and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (bytes.size() > kMaxFileBytes) return fail(kMaxFileBytes, "file is larger than 64 MB");
  }

  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return fail(0, "not a WAV file (no RIFF/WAVE header)");

  Format format;
  bool haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const uint8_t* header = bytes.data() + pos;
    std::string id(reinterpret_cast<const char*>(header), 4);
    size_t size = U32(header + 4);
    size_t body = pos + 8;
    // The loop condition guarantees body is within the file, so the subtraction cannot wrap, while
    // adding size to body could where size_t has 32 bits.
    if (size > bytes.size() - body) {
      return fail(pos, "chunk '" + id + "' says " + std::to_string(size) + " bytes but only " +
                           std::to_string(bytes.size() - body) + " follow (truncated file)");
    }
    const uint8_t* p = bytes.data() + body;
    if (id == "fmt ") {
      if (size < 16) return fail(pos, "format chunk is " + std::to_string(size) + " bytes, needs 16");
      format.tag = U16(p);
      format.channels = U16(p + 2);
      format.rate = static_cast<int>(U32(p + 4));
      format.blockAlign = U16(p + 12);
      format.bits = U16(p + 14);
      if (format.tag == 0xFFFE) {  // extensible: the real format is the sub-format's first two bytes
        // The sub-format's first two bytes are at offsets 24 and 25, hence 26.
        if (size < 26) return fail(pos, "extensible format chunk is too short");
        format.tag = U16(p + 24);
      }
      if (format.tag != 1 && format.tag != 3)
        return fail(body, "format " + std::to_string(format.tag) + " is not PCM or float (compressed WAV?)");
      if (format.channels < 1 || format.channels > 2)
        return fail(body + 2, std::to_string(format.channels) + " channels; clips are mono or stereo");
      if (format.rate < 1000 || format.rate > 192000)
        return fail(body + 4, "sample rate " + std::to_string(format.rate) + " Hz is out of range");
      bool bitsOk = format.tag == 3 ? format.bits == 32
                                    : (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32);
      if (!bitsOk) return fail(body + 14, std::to_string(format.bits) + " bits per sample is not supported");
      // Stereo 16-bit must give 2 * 16 / 8 = 4. A match also means the block size is not zero,
      // which the frame count divides by, and that samples lie packed, as the decoding loop
      // expects.
      if (format.blockAlign != format.channels * format.bits / 8)
        return fail(body + 12, "block size " + std::to_string(format.blockAlign) + " does not match " +
                                   std::to_string(format.channels) + " channels of " + std::to_string(format.bits) +
                                   " bits");
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return fail(pos, "'data' chunk before the 'fmt ' chunk");
      // Rounds down, so an incomplete last frame is dropped: 10 bytes in blocks of 4 make 2
      // frames.
      size_t frames = size / format.blockAlign;
      if (frames == 0) return fail(pos, "the clip has no samples");
      int bytesPer = format.bits / 8;
      // The constructor is private, so std::make_shared could not call it.
      auto clip = std::shared_ptr<AudioClip>(new AudioClip());
      clip->path_ = std::move(assetPath);
      clip->sampleRate_ = format.rate;
      clip->channels_ = format.channels;
      clip->samples_.resize(frames * format.channels);
      for (size_t i = 0; i < clip->samples_.size(); ++i) clip->samples_[i] = DecodeSample(p + i * bytesPer, format);
      return clip;
    }
    // A chunk of 5 bytes moves the position on by 6. Chunks with other ids are passed over this
    // way too.
    pos = body + size + (size & 1);  // chunks are padded to even sizes
  }
  return fail(bytes.size(), haveFormat ? "no 'data' chunk" : "no 'fmt ' chunk");
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->path_ = std::move(name);
  clip->sampleRate_ = sampleRate > 0 ? sampleRate : 44100;
  // Anything but 2 channels is taken as mono.
  clip->channels_ = channels == 2 ? 2 : 1;
  clip->samples_ = std::move(samples);
  // Cuts a trailing half frame: 7 stereo samples become 6.
  clip->samples_.resize(clip->samples_.size() - clip->samples_.size() % clip->channels_);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Find(std::string_view assetPath, std::string* error) {
  auto& cache = Cache();
  auto it = cache.clips.find(assetPath);
  if (it == cache.clips.end()) {
    ClipCache::Entry entry;
    if (!SafeAssetPath(assetPath)) {
      entry.error = "clip path \"" + std::string(assetPath) + "\" must be relative to the assets folder, without ..";
    } else {
      entry.clip = FromFile(cache.root + "/" + std::string(assetPath) + ".wav", std::string(assetPath), &entry.error);
    }
    // Failures are stored as well, so a missing or broken file is not read again until the cache
    // is emptied.
    it = cache.clips.emplace(std::string(assetPath), std::move(entry)).first;
  }
  if (!it->second.clip && error) *error = it->second.error;
  return it->second.clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view assetPath) {
  // Has to be asked before Find, which adds the path. If Find met a bad path first, Load returns
  // null for it without logging.
  bool known = Cache().clips.count(assetPath) > 0;
  std::string error;
  std::shared_ptr<AudioClip> clip = Find(assetPath, &error);
  if (!clip && !known) LogError("audio: " + error);  // once per path
  return clip;
}

void AudioClip::SetAssetsRoot(std::string folder) {
  auto& cache = Cache();
  if (folder.empty()) folder = ".";
  // Compared before the move below. Clips already handed out live on through their shared
  // pointers.
  if (folder != cache.root) cache.clips.clear();
  cache.root = std::move(folder);
}

const std::string& AudioClip::AssetsRoot() { return Cache().root; }

// Forgets stored errors too, so the next Load tries the file afresh and logs again if it fails.
void AudioClip::ClearCache() { Cache().clips.clear(); }

}  // namespace engine
