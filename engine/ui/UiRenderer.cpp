/*
 * Uploads a mesh of quads and draws it batch by batch over what the bound framebuffer already
 * holds. Render first calls Prepare, which checks that the shader program is usable and builds the
 * vertex array and buffers when there are none or the GL epoch has changed. Both buffers are kept
 * between calls and grow on demand. Render sets GL state directly, so it ends by unbinding its
 * objects and invalidating the state cache.
 */
#include "engine/ui/UiRenderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/Gl.h"
#include "engine/render/RenderState.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiMesh.h"

namespace engine {

namespace {

// Maps pixels to clip space: with uScreen.x = 800, x = 0 lands at -1, 400 at 0 and 800 at 1. No
// flip is needed, as y grows upwards in both.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

}  // namespace

UiRenderer::UiRenderer() {
  ShaderSource source;
  source.name = "UI";
  ShaderPass pass;
  pass.name = "UI";
  pass.vertex = kVertex;
  pass.fragment = kFragment;
  source.passes.push_back(pass);
  shader_ = std::make_unique<Shader>(std::move(source));
}

UiRenderer::~UiRenderer() {
  // Names from an earlier epoch are not deleted: Prepare treats them as stale too, and the same
  // numbers could by then belong to other objects.
  if (epoch_ != gl::Epoch() || !vao_) return;
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteVertexArrays(1, &vao_);
}

bool UiRenderer::Prepare() {
  ShaderProgram* program = shader_->Program(0, 0);
  if (!program || program->failed || !program->id) return false;
  if (epoch_ != gl::Epoch() || !vao_) {
    epoch_ = gl::Epoch();
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // Zeroing both sizes makes Render allocate storage for the new, still empty buffers.
    capacity_ = 0;
    indexedQuads_ = 0;
    glBindVertexArray(vao_);
    // glVertexAttribPointer records the buffer bound at the time of the call, so vbo_ must be
    // bound before the attributes are set up.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalized, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, r)));
    screenLocation_ = glGetUniformLocation(program->id, "uScreen");
    textureLocation_ = glGetUniformLocation(program->id, "uTexture");
  }
  glUseProgram(program->id);
  return true;
}

void UiRenderer::Render(const UiMesh& mesh, int width, int height) {
  if (mesh.Vertices().empty() || width <= 0 || height <= 0) return;
  if (!Prepare()) return;
  const auto& vertices = mesh.Vertices();
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Two triangles per quad from a shared index list that only grows.
  const size_t quads = vertices.size() / 4;
  if (quads > indexedQuads_) {
    // At least doubles: with 100 quads indexed, a need of 101 builds 200 and a need of 500 builds
    // 500.
    indexedQuads_ = std::max(quads, indexedQuads_ * 2);
    std::vector<uint32_t> indices;
    indices.reserve(indexedQuads_ * 6);
    for (uint32_t q = 0; q < indexedQuads_; ++q)
      for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + k);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  size_t bytes = vertices.size() * sizeof(UiVertex);
  if (bytes > capacity_) {
    // Reserves twice the need, so a slightly larger mesh next time fits without a new allocation.
    capacity_ = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
  glUniform2f(screenLocation_, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(textureLocation_, 0);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: alpha 0.5 over an opaque pixel gives 0.5 +
  // 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  for (const UiBatch& b : mesh.Batches()) {
    Texture* tex = b.texture ? b.texture : &Texture2D::White();
    unsigned id = tex->GlTexture();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    if (b.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // Adding 0.5 before the cast rounds the size: 99.6 becomes 100 and 99.4 becomes 99.
      glScissor(static_cast<GLint>(b.clip.x), static_cast<GLint>(b.clip.y), static_cast<GLsizei>(b.clip.width + 0.5f),
                static_cast<GLsizei>(b.clip.height + 0.5f));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // The last argument is a byte offset into the index buffer: firstQuad = 10 starts at 10 * 6 *
    // 4 = 240.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstQuad) * 6 * sizeof(uint32_t)));
  }
  glDisable(GL_SCISSOR_TEST);
  // Depth writes must be back on, because glClear also obeys the mask and would leave the depth
  // buffer as it was.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  // Left bound, a program deleted with this renderer would stay current and break the next bind.
  glUseProgram(0);
  // The renderer's state cache no longer knows what is bound.
  GlStateCache::Invalidate();
  gl::CheckErrors("interface");
}

}  // namespace engine
