// The one place the renderer reaches OpenGL: the 3.3 core prototypes (linked from libOpenGL through
// the vendor-neutral dispatcher), a context epoch that tells cached GPU objects a new context began,
// and small helpers. Everything kept to what OpenGL ES 3.0 also offers.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#include <cstdint>

namespace engine::gl {

// Rises each time a context is created; GPU objects made under another epoch are stale and are
// made again instead of being used (their ids belong to a context that is gone).
uint32_t Epoch();
void BeginContextEpoch();

// True when the current context is OpenGL ES (shaders then get the ES header).
bool IsEs();

// Logs GL errors raised since the last call, tagged with where; true when there were none.
bool CheckErrors(const char* where);

}  // namespace engine::gl
