/*
 * Keeps a depth texture and the framebuffer that draws into it, both made when either GL name is
 * first asked for. Resize only drops the old objects, and the next request builds them at the new
 * size. Names are tied to the gl::Epoch they were made in and are forgotten, not deleted, once it
 * has passed.
 */
#include "engine/render/ShadowMap.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderState.h"

namespace engine {

ShadowMap::ShadowMap(int size) {
  width_ = height_ = std::max(1, size);
  wrap_ = WrapMode::Clamp;
}

ShadowMap::~ShadowMap() { Release(); }

ShadowMap& ShadowMap::Unshadowed() {
  static ShadowMap map(1);
  return map;
}

void ShadowMap::Resize(int size) {
  size = std::max(1, size);
  if (size == width_) return;
  Release();
  width_ = height_ = size;
}

void ShadowMap::Release() {
  // In a later epoch the same numbers may name other objects, so only names of the current one are
  // deleted.
  if (fbo_ && epoch_ == gl::Epoch()) {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &depth_);
  }
  fbo_ = depth_ = 0;
  valid_ = false;
}

void ShadowMap::Create() {
  if (epoch_ != gl::Epoch()) {
    fbo_ = depth_ = 0;
    epoch_ = gl::Epoch();
  }
  // An incomplete framebuffer keeps its name too, so the failure is logged once and not retried
  // until a new size or epoch.
  if (fbo_) return;
  // The caller may be in the middle of drawing, so both bindings are put back at the end.
  GLint previous = 0, texture = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glGenTextures(1, &depth_);
  glBindTexture(GL_TEXTURE_2D, depth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width_, height_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  valid_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!valid_) {
    LogError("shadow map " + std::to_string(width_) + "x" + std::to_string(height_) + " incomplete");
  } else {
    // Cleared to the far plane once, so a map never drawn into shadows nothing.
    glDepthMask(GL_TRUE);
    // glClear obeys the depth mask, which is why the mask is switched on first.
    glClear(GL_DEPTH_BUFFER_BIT);
    GlStateCache::Invalidate();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
}

unsigned ShadowMap::GlTexture() {
  Create();
  return depth_;
}

unsigned ShadowMap::GlFramebuffer() {
  Create();
  return valid_ ? fbo_ : 0;
}

}  // namespace engine
