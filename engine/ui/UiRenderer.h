// Draws an interface mesh with OpenGL into the bound framebuffer: one streamed vertex buffer,
// alpha blending, no depth, a scissor rectangle per clipped batch.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class Shader;
class UiMesh;

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  void Render(const UiMesh& mesh, int width, int height);

 private:
  bool Prepare();
  std::unique_ptr<Shader> shader_;
  unsigned vao_ = 0;
  unsigned vbo_ = 0;
  unsigned ibo_ = 0;
  size_t capacity_ = 0;
  size_t indexedQuads_ = 0;
  uint32_t epoch_ = 0;
  int screenLocation_ = -1;
  int textureLocation_ = -1;
};

}  // namespace engine
