#include "engine/platform/GlContext.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <charconv>
#include <cstring>

#include "engine/core/Log.h"

#if defined(__SANITIZE_ADDRESS__)
#define SKYRAIL_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKYRAIL_LEAK_CHECKS 1
#endif
#endif
#ifdef SKYRAIL_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace engine {

#ifdef SKYRAIL_LEAK_CHECKS
DriverAllocationScope::DriverAllocationScope() { __lsan_disable(); }
DriverAllocationScope::~DriverAllocationScope() { __lsan_enable(); }
#else
DriverAllocationScope::DriverAllocationScope() = default;
DriverAllocationScope::~DriverAllocationScope() = default;
#endif

std::optional<ScreenshotRequest> ScreenshotRequest::Parse(std::string_view text, std::string* error) {
  auto fail = [&](std::string_view why) -> std::optional<ScreenshotRequest> {
    if (error) *error = "--screenshot '" + std::string(text) + "': " + std::string(why);
    return std::nullopt;
  };
  size_t at = text.rfind('@');
  if (at == std::string_view::npos) return fail("expected FILE@FRAME, e.g. end.png@120");
  std::string_view path = text.substr(0, at);
  std::string_view number = text.substr(at + 1);
  if (path.empty()) return fail("the file name is empty");
  int64_t frame = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), frame);
  if (number.empty() || ec != std::errc() || end != number.data() + number.size()) {
    return fail("the frame must be a whole number");
  }
  if (frame < 1) return fail("frames are numbered from 1");
  return ScreenshotRequest{std::string(path), frame};
}

void GlContext::SetTarget(const ScreenTarget& target) {
  if (target == target_) return;
  target_ = target;
  if (listener_) listener_(target_);
}

void GlContext::SetTargetListener(TargetListener listener) {
  listener_ = std::move(listener);
  if (listener_ && target_.width > 0) listener_(target_);
}

void GlContext::AddScreenshot(ScreenshotRequest request) { screenshots_.push_back(std::move(request)); }

void GlContext::BeginFrame(float red, float green, float blue) {
  glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
  glViewport(0, 0, target_.width, target_.height);
  glClearColor(red, green, blue, 1);
  glClearDepth(1);
  glClearStencil(0);
  // A mask left off by last frame's drawing would keep the clear from reaching the buffer.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xff);
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GlContext::CaptureDue(int64_t frame) {
  for (const ScreenshotRequest& shot : screenshots_) {
    if (shot.frame != frame) continue;
    std::string error;
    if (WritePng(shot.path, target_.width, target_.height, ReadPixels(), &error)) {
      Log("screenshot of frame " + std::to_string(frame) + " written to " + shot.path);
    } else {
      ++failures_;
      LogError(error);
    }
  }
}

void GlContext::ReportMissed(int64_t lastFrame) const {
  for (const ScreenshotRequest& shot : screenshots_) {
    if (shot.frame > lastFrame) {
      LogWarning("screenshot " + shot.path + "@" + std::to_string(shot.frame) + " not taken: the run ended at frame " +
                 std::to_string(lastFrame));
    }
  }
}

std::vector<uint8_t> GlContext::ReadPixels() const {
  const int w = target_.width, h = target_.height;
  std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
  if (w <= 0 || h <= 0) return rows;
  GLint previousRead = 0, previousAlignment = 4;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
  glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.framebuffer);
  glReadBuffer(target_.framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> bottomUp(rows.size());
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
  // GL rows start at the bottom, image files at the top.
  const size_t stride = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    std::memcpy(&rows[y * stride], &bottomUp[(h - 1 - y) * stride], stride);
  }
  for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  return rows;
}

bool GlContext::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaTopDown,
                         std::string* error) {
  if (width <= 0 || height <= 0 || rgbaTopDown.size() != static_cast<size_t>(width) * height * 4) {
    if (error) *error = "screenshot " + path + ": no image to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgbaTopDown.data(), width * 4)) {
    if (error) *error = "screenshot " + path + ": cannot write the file";
    return false;
  }
  return true;
}

std::string GlContext::Describe() {
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  std::string version = text(GL_VERSION);
  if (version.empty()) return version;
  return version + ", " + text(GL_RENDERER);
}

bool GlContext::HasVersion33() {
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  return major > 3 || (major == 3 && minor >= 3);
}

}  // namespace engine
