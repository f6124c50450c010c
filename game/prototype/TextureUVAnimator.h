// Scrolls the base and noise textures of any renderer's material: both tiling and offset vectors grow
// by their speeds every frame (per frame, not per second) and are written to the shared material.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"

namespace engine {
class Renderer;
}

namespace Assets::Gyrant {

class TextureUVAnimator : public engine::Component {
 public:
  std::string tilingOffsetName = "_BaseMapTilingOffset";
  std::string noiseTilingOffsetName = "_NoiseTilingOffset";
  engine::Vector4 tilingOffsetBase{1, 1, 0, 0};
  engine::Vector4 tilingOffsetSpeed{};
  engine::Vector2 noiseTiling{1, 1};
  engine::Vector4 noiseTilingOffsetSpeed{};
  int tilingOffsetId = 0;
  int noiseTilingOffsetId = 0;
  engine::Vector4 tilingOffset{};
  engine::Vector4 noiseTilingOffset{};
  bool fade = false;

  engine::Renderer* Renderer() const { return renderer_.Get(); }

  void Visit(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnFrame() override;
  void OnApplicationQuit() override;

 private:
  void Write();
  void Trace(const char* when) const;

  engine::Ref<engine::Renderer> renderer_;
};

}  // namespace Assets::Gyrant
