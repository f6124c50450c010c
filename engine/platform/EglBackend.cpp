#include "engine/platform/EglBackend.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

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

EglBackend::~EglBackend() { Release(); }

bool EglBackend::Create(const BackendConfig& config, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "offscreen: " + why;
    Release();
    return false;
  };
  if (config.width <= 0 || config.height <= 0 || config.width > kMaxSide || config.height > kMaxSide) {
    return fail("the size " + std::to_string(config.width) + "x" + std::to_string(config.height) +
                " is out of range (1 to " + std::to_string(kMaxSide) + " pixels a side)");
  }
  DriverAllocationScope driverSetup;
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    return fail("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless); is Mesa's libEGL installed?");
  }
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return fail("no surfaceless EGL display (" + EglErrorText() + ")");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return fail("cannot initialise EGL (" + EglErrorText() + ")");
  display_ = display;
  if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
    return fail("the EGL display cannot make a context current without a surface");
  }
  if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL offers no desktop OpenGL (" + EglErrorText() + ")");

  // Without a surface the configuration only has to render; the default would ask for window surfaces.
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_DONT_CARE, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
  EGLConfig eglConfig = nullptr;
  EGLint configCount = 0;
  if (!eglChooseConfig(display, configAttributes, &eglConfig, 1, &configCount) || configCount < 1) {
    return fail("no EGL configuration for OpenGL with 8-bit colour");
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, eglConfig, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) return fail("cannot create an OpenGL 3.3 core context (" + EglErrorText() + ")");
  context_ = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    return fail("cannot make the context current (" + EglErrorText() + ")");
  }
  if (!GlContext::HasVersion33()) return fail("the context is older than OpenGL 3.3: " + GlContext::Describe());

  glGenFramebuffers(1, &framebuffer_);
  glGenRenderbuffers(1, &colorBuffer_);
  glGenRenderbuffers(1, &depthBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, config.width, config.height);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, config.width, config.height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    return fail("the " + std::to_string(config.width) + "x" + std::to_string(config.height) +
                " framebuffer is incomplete (status " + std::to_string(status) + ")");
  }
  Log("offscreen: EGL " + std::to_string(major) + "." + std::to_string(minor) + ", OpenGL " + GlContext::Describe() +
      ", " + std::to_string(config.width) + "x" + std::to_string(config.height));
  lastFrame_ = 0;
  gl_.ContextCreated();
  gl_.SetTarget({framebuffer_, config.width, config.height});
  return true;
}

void EglBackend::PollEvents(InputState& input, PlatformEvents& events) {
  // No devices: scripts feed the input.
  (void)input;
  (void)events;
}

void EglBackend::BeginFrame() {
  if (!context_) return;
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  gl_.BeginFrame();
}

void EglBackend::EndFrame() {
  if (!context_) return;
  lastFrame_ = Time::FrameCount();
  gl_.CaptureDue(lastFrame_);
}

void EglBackend::Shutdown() {
  if (context_) gl_.ReportMissed(lastFrame_);
  Release();
}

void EglBackend::Release() {
  if (context_ && eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
  }
  framebuffer_ = colorBuffer_ = depthBuffer_ = 0;
  if (display_) {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    eglTerminate(display_);
  }
  context_ = nullptr;
  display_ = nullptr;
}

}  // namespace engine
