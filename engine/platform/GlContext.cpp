/*
 * Works on whichever GL context is current: it holds the screen target, binds and clears it at the
 * start of a frame, and writes the requested screenshots from it at the end. Target listeners are
 * called only when the value really differs. A failed capture is logged and counted but does not
 * stop the run.
 */
#include "engine/platform/GlContext.h"

// Must come before the GL header, which declares the function prototypes only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>


#include <charconv>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Screenshot.h"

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
// LeakSanitizer counts disable and enable calls per thread, so scopes may nest but must end on the
// thread where they began.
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
  // from_chars stops at the first character that does not fit, so "12x" is caught by the end check
  // and an overflowing number by ec. "-3" parses and falls to the range check below.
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
  // A width of 0 means no target has been set yet; the listener then waits for SetTarget.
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
  // A scissor box left on would limit the clear to its rectangle.
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GlContext::CaptureDue(int64_t frame) {
  for (const ScreenshotRequest& shot : screenshots_) {
    if (shot.frame != frame) continue;
    std::string error;
    if (Screenshot::Capture(shot.path, target_.width, target_.height, target_.framebuffer, target_.width,
                            target_.height, &error)) {
      Log("screenshot of frame " + std::to_string(frame) + " written to " + shot.path);
    } else {
      ++failures_;
      LogError(error);
    }
  }
}

void GlContext::ReportMissed(int64_t lastFrame) const {
  for (const ScreenshotRequest& shot : screenshots_) {
    // With a run ending at frame 100, a shot for 120 is reported and one for 100 is not.
    if (shot.frame > lastFrame) {
      LogWarning("screenshot " + shot.path + "@" + std::to_string(shot.frame) + " not taken: the run ended at frame " +
                 std::to_string(lastFrame));
    }
  }
}

std::string GlContext::Describe() {
  auto text = [](GLenum name) {
    // glGetString returns null without a current context, and a null must not reach std::string.
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  std::string version = text(GL_VERSION);
  if (version.empty()) return version;
  return version + ", " + text(GL_RENDERER);
}

bool GlContext::HasVersion33() {
  // The zeros stand if the queries fail, so the answer is then false.
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  return major > 3 || (major == 3 && minor >= 3);
}

}  // namespace engine
