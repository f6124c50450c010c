/*
 * Holds the context epoch and the cached answer to whether the context is OpenGL ES.
 */
#include "engine/render/Gl.h"

#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace engine::gl {

namespace {
uint32_t epoch = 1;
int esState = -1;  // unknown until asked under a context
}  // namespace

uint32_t Epoch() { return epoch; }

void BeginContextEpoch() {
  ++epoch;
  // The next context may be of the other kind, so IsEs has to ask again.
  esState = -1;
}

bool IsEs() {
  if (esState < 0) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    esState = version && std::strncmp(version, "OpenGL ES", 9) == 0 ? 1 : 0;
  }
  return esState == 1;
}

bool CheckErrors(const char* where) {
  bool clean = true;
  // Bounded, so a driver that keeps returning an error can't hang the loop.
  for (int i = 0; i < 8; ++i) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    clean = false;
    LogError(std::string("GL error 0x") + std::to_string(e) + " at " + where);
  }
  return clean;
}

}  // namespace engine::gl
