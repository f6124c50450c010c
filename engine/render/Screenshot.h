// Screenshots: the last presented frame (or a given framebuffer) read back and written as PNG,
// rows flipped because GL reads from the bottom up. An asked size other than the frame's scales.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Screenshot {
 public:
  // Reads the framebuffer the pipeline last presented into (the default framebuffer when none did)
  // at width x height and writes a PNG; false with the reason in error (the path included).
  static bool Capture(const std::string& path, int width, int height, std::string* error = nullptr);
  // The same from a named framebuffer whose size is sourceWidth x sourceHeight.
  static bool Capture(const std::string& path, int width, int height, uint32_t framebuffer, int sourceWidth,
                      int sourceHeight, std::string* error = nullptr);
  // Top-down RGBA rows as a PNG file; false with the reason (a full disk) in error, and no cut-off
  // file left behind.
  static bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                       std::string* error = nullptr);
  // RGBA rows from the top of a framebuffer region read at its own size.
  static std::vector<uint8_t> ReadPixels(uint32_t framebuffer, int width, int height);
};

}  // namespace engine
