/*
 * Backs a render texture with GL objects made on first use: each Gl getter calls Create, which
 * does nothing while a current framebuffer exists. Resize and SetFormat release the old objects
 * only when something really changes, and the next getter builds new ones. GL names count only
 * within the epoch they were made in; after it changes they are forgotten, not deleted.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Gl.h"

namespace engine {

RenderTexture::RenderTexture(int width, int height, bool withDepth, RenderTextureFormat format)
    : withDepth_(withDepth), format_(format) {
  // A side of 0 or less becomes 1, so 0 by -5 gives a 1x1 texture.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  wrap_ = WrapMode::Clamp;
}

RenderTexture::RenderTexture(const RenderTextureDescriptor& d)
    : RenderTexture(d.width, d.height, d.depthBufferBits > 0, d.format) {
  filter_ = d.filter;
}

void RenderTexture::SetFormat(RenderTextureFormat format) {
  if (format == format_) return;
  Release();
  format_ = format;
}

RenderTexture::~RenderTexture() { Release(); }

int RenderTexture::MaxSize() {
  static uint32_t epoch = 0;
  static int size = 0;
  // Asked again when the epoch changes, since another context can have other limits. The smallest
  // one wins: 16384, 16384 and a viewport of 8192x8192 give 8192.
  if (size == 0 || epoch != gl::Epoch()) {
    GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    size = std::min({texture, renderbuffer, viewport[0], viewport[1]});
    epoch = gl::Epoch();
  }
  return size;
}

void RenderTexture::Resize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // Compared after the clamp, so Resize(0, 0) on a 1x1 texture keeps its objects.
  if (width == width_ && height == height_) return;
  Release();
  width_ = width;
  height_ = height;
}

void RenderTexture::Release() {
  // A name from an earlier epoch could belong to some other object now, so it is only zeroed.
  if (fbo_ && epoch_ == gl::Epoch()) {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &color_);
    if (depth_) glDeleteTextures(1, &depth_);
  }
  fbo_ = color_ = depth_ = 0;
  valid_ = false;
}

void RenderTexture::Create() {
  // Must come before the fbo_ test, or a stale name would pass for a live framebuffer.
  if (epoch_ != gl::Epoch()) {
    fbo_ = color_ = depth_ = 0;
    epoch_ = gl::Epoch();
  }
  if (fbo_) return;
  // Kept so that creating a texture midway through drawing can bind the earlier draw framebuffer
  // again at the end.
  GLint previous = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  glGenTextures(1, &color_);
  glBindTexture(GL_TEXTURE_2D, color_);
  if (format_ == RenderTextureFormat::RGBA16F) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width_, height_, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  ApplySampler(GL_TEXTURE_2D);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  if (withDepth_) {
    glGenTextures(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, depth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width_, height_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // The texture has no mipmaps, and GL's default minifying filter would make it incomplete for
    // sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  }
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  valid_ = status == GL_FRAMEBUFFER_COMPLETE;
  if (!valid_) LogError("render texture " + std::to_string(width_) + "x" + std::to_string(height_) + " incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

unsigned RenderTexture::GlTexture() {
  Create();
  if (samplerDirty_) {
    glBindTexture(GL_TEXTURE_2D, color_);
    ApplySampler(GL_TEXTURE_2D);
  }
  return color_;
}

// Gives 0 for a texture made without depth.
unsigned RenderTexture::GlDepthTexture() {
  Create();
  return depth_;
}

unsigned RenderTexture::GlFramebuffer() {
  Create();
  return valid_ ? fbo_ : 0;
}

}  // namespace engine
