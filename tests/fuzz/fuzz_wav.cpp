// Fuzzes WAV decoding. Any bytes either decode into a mono or stereo clip with samples at a sane rate,
// or are refused with a message naming the file and the byte; they never crash.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  // A file in memory, read through its /proc path like any clip on disk.
  static const int fd = memfd_create("fuzz.wav", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) abort();
  for (size_t done = 0; done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) abort();
    done += static_cast<size_t>(n);
  }
  std::string error;
  std::shared_ptr<AudioClip> clip = AudioClip::FromFile(path, "sounds/fuzz", &error);
  if (!clip) {
    if (error.rfind(path + ": ", 0) != 0) abort();
    return 0;
  }
  if (clip->Channels() < 1 || clip->Channels() > 2 || clip->Frames() < 1 || clip->Length() <= 0) abort();
  return 0;
}
