/*
 * Brings up an OpenGL context with no window or surface and gives it a framebuffer of its own to
 * draw into. Create works strictly in order: display, context, making it current, size check, then
 * framebuffer, because each step needs the one before it. Each handle is stored once its step
 * succeeds, and a failure at any step runs Destroy, which releases what the stored handles say
 * exists. Resize replaces only the framebuffer and keeps the context.
 */
#include "engine/render/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

#include "engine/render/Gl.h"
#include "engine/render/RenderTexture.h"

namespace engine {
namespace {

// Matches whole names in a space-separated list. Searching for "EGL_KHR_image" in
// "EGL_KHR_image_base" finds the text, but the next character is '_', so the search moves on. A
// null list, which EGL returns when a query fails, counts as having no extensions.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

std::string EglErrorText() {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04x", eglGetError());
  return std::string("EGL error ") + code;
}

// Past this, the framebuffer alone would take gigabytes; the driver would refuse it less clearly.
constexpr int kMaxSide = 16384;

}  // namespace

OffscreenContext::~OffscreenContext() { Destroy(); }

bool OffscreenContext::Create(int width, int height, std::string* error) {
  // The message is built before this runs, so EglErrorText reads the EGL error before the calls in
  // Destroy can replace it.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Destroy();
    return false;
  };
  // A second Create on the same object starts from nothing instead of leaking the first context.
  Destroy();
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    return fail("the size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range (1 to " +
                std::to_string(kMaxSide) + " pixels a side)");
  }
  // Extensions of EGL itself are asked for without a display, since the platform must be known
  // before a display can be requested from it.
  if (!HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) {
    return fail("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless); is Mesa's libEGL installed?");
  }
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return fail("no surfaceless EGL display (" + EglErrorText() + ")");
  if (!eglInitialize(display, &eglMajor_, &eglMinor_)) return fail("cannot initialise EGL (" + EglErrorText() + ")");
  display_ = display;
  if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
    return fail("the EGL display cannot make a context current without a surface");
  }
  if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL offers no desktop OpenGL (" + EglErrorText() + ")");
  const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  // No config is chosen because there is no EGL surface to match; the pixel formats are set by the
  // renderbuffers in MakeFramebuffer.
  EGLContext ctx = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
  if (ctx == EGL_NO_CONTEXT) return fail("cannot create an OpenGL 3.3 core context (" + EglErrorText() + ")");
  context_ = ctx;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
    return fail("cannot make the context current (" + EglErrorText() + ")");
  }
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Versions compare as two digits: 3.2 gives 32 and is refused, 4.6 gives 46 and passes.
  if (major * 10 + minor < 33) return fail("the context is older than OpenGL 3.3");
  gl::BeginContextEpoch();
  // Bigger than the driver's limit would fail later, and less clearly.
  if (int limit = RenderTexture::MaxSize(); width > limit || height > limit) {
    return fail("the size " + std::to_string(width) + "x" + std::to_string(height) + " is larger than this OpenGL allows (" +
                std::to_string(limit) + " pixels a side)");
  }
  width_ = width;
  height_ = height;
  MakeFramebuffer();
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    return fail("the " + std::to_string(width) + "x" + std::to_string(height) + " framebuffer is incomplete (status " +
                std::to_string(status) + ")");
  }
  return true;
}

void OffscreenContext::MakeFramebuffer() {
  // Only Resize finds old objects here; in Create, Destroy has already zeroed fbo_.
  if (fbo_) {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &depth_);
  }
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  // One packed buffer serves both depth and stencil.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  glViewport(0, 0, width_, height_);
}

void OffscreenContext::Resize(int width, int height) {
  if (!context_) return;
  // Zero or negative sizes become 1, so a collapsed window size still leaves a framebuffer with
  // storage.
  width_ = width < 1 ? 1 : width;
  height_ = height < 1 ? 1 : height;
  MakeCurrent();
  MakeFramebuffer();
}

void OffscreenContext::MakeCurrent() {
  if (context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_));
}

void OffscreenContext::Destroy() {
  if (context_) {
    // GL deletes objects of whichever context is current, so this one must be current before its
    // framebuffer goes, and released before it is destroyed.
    MakeCurrent();
    if (fbo_) {
      glDeleteFramebuffers(1, &fbo_);
      glDeleteRenderbuffers(1, &color_);
      glDeleteRenderbuffers(1, &depth_);
    }
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, static_cast<EGLContext>(context_));
    // Whatever GPU objects the engine still caches belong to this context: none may be reused.
    gl::BeginContextEpoch();
  }
  // The display stays initialised: other contexts of the process may share it.
  context_ = nullptr;
  display_ = nullptr;
  fbo_ = color_ = depth_ = 0;
}

}  // namespace engine
