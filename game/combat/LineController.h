// One textured, scrolling beam line along its object's forward axis. Its length and tip fade
// follow what the beam hits; the alpha fades in over fixed distances at the root, and the line has
// a vertex wherever its gradient changes.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"

namespace engine {
class LineRenderer;
}

class LineController : public engine::Component {
 public:
  std::string tilingOffsetName = "_BaseMapTilingOffset";
  std::string noiseTilingOffsetName = "_NoiseTilingOffset";
  float length = 2;
  engine::Vector4 tilingOffsetBase{1, 1, 0, 0};
  engine::Vector4 tilingOffsetSpeed{};
  engine::Vector2 noiseTiling{1, 1};
  engine::Vector4 noiseTilingOffsetSpeed{};
  float fadeInStart = 0;
  float fadeInEnd = 0;
  float fadeOutStart = 0;
  float fadeOutEnd = 0;
  engine::Ref<engine::LineRenderer> lineRenderer;
  int tilingOffsetId = 0;
  int noiseTilingOffsetId = 0;
  engine::Vector4 tilingOffset{};
  engine::Vector4 noiseTilingOffset{};
  bool fade = false;

  engine::LineRenderer* LineRenderer() const { return lineRenderer.Get(); }

  // Reshapes the line only when the length or the fade flag changed.
  void SetLength(float newLength, bool newFade);
  void UpdatePoints(bool withFade);

  void Visit(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  void WriteMaterial();
};
