// Soft outlines around the objects on chosen layers, for every camera: the chosen objects drawn
// flat into a mask (OutlineRenderPass), the mask blurred at a reduced size (BlurPass), and the ring
// where the blur spreads past the mask laid over the image (OutlinePass), all three at one point of
// the frame in that order. Listed in the pipeline asset as {"type": "OutlineFeature", ...}; one
// feature per outline colour. The outline pass draws only over the screen rectangle of the
// outlined objects widened by the ring's reach (the rest of the picture cannot change).
#pragma once

#include <memory>
#include <string>

#include "engine/data/LayerMask.h"
#include "engine/render/RenderPass.h"
#include "engine/render/RenderTargetId.h"
#include "engine/render/RendererFeature.h"
#include "game/rendering/BlurPass.h"
#include "game/rendering/OutlinePass.h"
#include "game/rendering/OutlineRenderPass.h"

namespace engine {
class Material;
}

namespace Rendering::Outline {

// A material named in data by its asset path ("materials/outline/Blur").
struct MaterialSlot {
  std::string path;
  std::shared_ptr<engine::Material> material;
  engine::Material* Get() const { return material.get(); }
  void Set(std::shared_ptr<engine::Material> m, std::string assetPath = {});
  // Reads or writes the path; a path that names no material is an error of the field.
  void VisitField(engine::FieldVisitor& v, std::string_view name);
};

class OutlineFeature : public engine::RendererFeature {
 public:
  // Data limits: a larger shift leaves a 1 x 1 texture of any screen; more passes cost more than
  // they soften.
  static constexpr int kMaxDownSample = 16;
  static constexpr int kMaxPasses = 16;

  struct RenderSettings {
    MaterialSlot overrideMaterial;
    engine::LayerMask layerMask{0};
    void Visit(engine::FieldVisitor& v);
  };
  struct BlurSettings {
    MaterialSlot blurMaterial;
    int downSample = 1;
    int passesCount = 1;
    void Visit(engine::FieldVisitor& v);
  };

  engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::AfterTransparent;
  std::string renderTextureName = "_OutlineMask";
  RenderSettings renderSettings;
  std::string bluredTextureName = "_OutlineBlurred";
  BlurSettings blurSettings;
  MaterialSlot outlineMaterial;
  // Skip the three passes for a camera that sees nothing on the layers (the picture is the same;
  // the cost is not).
  bool skipWhenEmpty = false;
  // The outline pass drawn over the outlined objects' part of the picture only (not data: the
  // picture is the same either way).
  bool clipToObjects = true;

  engine::RenderTargetHandle renderTexture;
  std::unique_ptr<OutlineRenderPass> renderPass;
  engine::RenderTargetHandle bluredTexture;
  std::unique_ptr<BlurPass> blurPass;
  std::unique_ptr<OutlinePass> outlinePass;

  OutlineFeature();
  // How far past the outlined objects the ring can reach, in camera-target pixels.
  int RingReach() const;
  void Create() override;
  void AddPasses(engine::Pipeline& pipeline) override;
  void Visit(engine::FieldVisitor& v) override;
};

}  // namespace Rendering::Outline
