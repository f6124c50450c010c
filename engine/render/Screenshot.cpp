/*
 * Reads a framebuffer into memory, turns its rows top-down and writes them as a PNG file. The
 * short Capture picks the source and forwards to the long one, which checks the size, scales
 * through a temporary render texture if needed, makes the pixels opaque and calls WritePng.
 * Everything but WritePng needs a current GL context. Failures come back as false, with text if
 * the caller passed an error string.
 */
#include "engine/render/Screenshot.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/render/Gl.h"
#include "engine/render/Pipeline.h"
#include "engine/render/RenderTexture.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

std::vector<uint8_t> Screenshot::ReadPixels(uint32_t framebuffer, int width, int height) {
  std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  // Rows must come without padding for the offsets below to hold: with an alignment of 8, an odd
  // width would add 4 bytes to each row.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> line(row);
  // Swaps rows from both ends towards the middle. With height 5, rows 0 and 4 then 1 and 3 change
  // places, and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = px.data() + static_cast<size_t>(y) * row;
    uint8_t* b = px.data() + static_cast<size_t>(height - 1 - y) * row;
    std::memcpy(line.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, line.data(), row);
  }
  return px;
}

bool Screenshot::Capture(const std::string& path, int width, int height, std::string* error) {
  const Pipeline* p = Pipeline::LastPresented();
  if (p) return Capture(path, width, height, p->OutputFramebuffer(), p->OutputWidth(), p->OutputHeight(), error);
  return Capture(path, width, height, 0, width, height, error);
}

bool Screenshot::Capture(const std::string& path, int width, int height, uint32_t framebuffer, int sourceWidth,
                         int sourceHeight, std::string* error) {
  // The upper limit also keeps width * 4 well inside an int and the pixel buffer at 1 GiB or less.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    if (error) *error = path + ": screenshot size " + std::to_string(width) + "x" + std::to_string(height) + " is invalid";
    return false;
  }
  std::vector<uint8_t> px;
  if (sourceWidth == width && sourceHeight == height) {
    px = ReadPixels(framebuffer, width, height);
  } else {
    RenderTexture scaled(width, height, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaled.GlFramebuffer());
    glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    px = ReadPixels(scaled.GlFramebuffer(), width, height);
    // Moves both bindings off the temporary target before it is destroyed at the end of this
    // block.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  }
  // The frame as a person sees it: opaque.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return WritePng(path, width, height, px, error);
}

bool Screenshot::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                          std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = path + ": cannot write the PNG file (" + why + ")";
    // A cut-off picture must not pass for a screenshot; devices and pipes are left alone.
    struct stat st{};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
    return false;
  };
  if (rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return fail("too few pixels");
  FILE* file = std::fopen(path.c_str(), "wb");
  // Nothing has been written yet, so this path does not go through fail, which would remove a file
  // already there.
  if (!file) {
    if (error) *error = path + ": cannot write the PNG file (" + std::strerror(errno) + ")";
    return false;
  }
  // The writer's own file output ignores write errors; these are counted here instead.
  struct Sink {
    FILE* file;
    int error = 0;
  } sink{file};
  // The encoder takes a plain function pointer, so the lambda captures nothing and reaches the
  // file through context. After the first failure later chunks are dropped, which keeps the first
  // error; EIO stands in when errno is 0, so a failure is never recorded as 0.
  auto put = [](void* context, void* data, int size) {
    auto* s = static_cast<Sink*>(context);
    if (s->error == 0 && std::fwrite(data, 1, static_cast<size_t>(size), s->file) != static_cast<size_t>(size))
      s->error = errno ? errno : EIO;
  };
  bool encoded = stbi_write_png_to_func(put, &sink, width, height, 4, rgba.data(), width * 4) != 0;
  // Buffered bytes may reach the disk only here or in fclose, so a full disk can first show up at
  // either. fclose runs whatever happened before, and before fail removes the file.
  if (sink.error == 0 && std::fflush(file) != 0) sink.error = errno ? errno : EIO;
  if (std::fclose(file) != 0 && sink.error == 0) sink.error = errno ? errno : EIO;
  if (!encoded) return fail("the encoder failed");
  if (sink.error != 0) return fail(std::strerror(sink.error));
  return true;
}

}  // namespace engine
