#include "engine/render/LightingFeatures.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Pipeline.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/render/TextureLibrary.h"

namespace engine {

namespace {

struct Ids {
  int sky = Shader::PropertyToId("_AmbientSky");
  int ground = Shader::PropertyToId("_AmbientGround");
  int tone = Shader::PropertyToId("_ToneMapping");
};
const Ids& I() {
  static Ids ids;
  return ids;
}

// The mean colour of rows [from, to) of a picture (rows bottom-up).
Color MeanOfRows(const Texture2D& t, int from, int to) {
  double r = 0, g = 0, b = 0;
  int n = 0;
  for (int y = from; y < to; ++y)
    for (int x = 0; x < t.Width(); ++x) {
      Color32 c = t.GetPixel(x, y);
      r += c.r;
      g += c.g;
      b += c.b;
      ++n;
    }
  if (n == 0) return Color::Black();
  double k = 1.0 / (255.0 * n);
  return Color(static_cast<float>(r * k), static_cast<float>(g * k), static_cast<float>(b * k), 1.0f);
}

// A sky colour as ambient light of a given brightness: its hue, three quarters of its saturation.
// Night and dusk pictures tint the light instead of putting out the lit world.
Color AsLight(Color c, float brightness) {
  float l = c.Grayscale();
  Color grey(brightness, brightness, brightness, 1);
  if (l < 0.01f) return grey;
  Color tinted = c * (brightness / l);
  tinted.a = 1;
  return Color::Lerp(grey, tinted, 0.75f);
}

// The light from below, off the ground, against the light from the sky above.
constexpr float kGroundShare = 0.6f;

}  // namespace

SkyAmbientFeature::SkyAmbientFeature(const SkyAmbientSettings& settings)
    : RendererFeature(kName), settings_(settings), begin_(*this) {}

void SkyAmbientFeature::AddPasses(Pipeline& pipeline) {
  pipeline.EnqueuePass(begin_);
  pipeline.EnqueuePass(end_);
}

bool SkyAmbientFeature::ColorsFor(const Camera& camera, SkyColors& out) {
  const std::string& path = RenderSettings::Current().skyPicture;
  if (!path.empty()) {
    if (!pictureRead_ || path != picturePath_) {
      picturePath_ = path;
      pictureRead_ = true;
      pictureOk_ = false;
      // Procedural textures and images both end up as pixels on the CPU.
      // Held while read: the library lets an image go with its last user.
      auto held = TextureLibrary::Instance().Find(path);
      auto* picture = dynamic_cast<Texture2D*>(held.get());
      if (picture && picture->Height() > 0 && !picture->Pixels().empty()) {
        int quarter = std::max(1, picture->Height() / 4);
        picture_.sky = MeanOfRows(*picture, picture->Height() - quarter, picture->Height());
        picture_.ground = MeanOfRows(*picture, 0, quarter);
        pictureOk_ = true;
      }
    }
    if (pictureOk_) {
      out = picture_;
      return true;
    }
  }
  if (camera.ClearFlags() != CameraClear::Sky) return false;
  out = {camera.SkyTopColor(), camera.SkyBottomColor()};
  return true;
}

void SkyAmbientFeature::BeginPass::Execute(RenderContext& context) {
  SkyColors c;
  if (!feature.ColorsFor(context.GetCamera(), c)) {
    Shader::SetGlobalVector(I().sky, {0, 0, 0, 0});
    return;
  }
  float k = feature.settings_.intensity;
  Color sky = AsLight(c.sky, k), ground = AsLight(c.ground, k * kGroundShare);
  Shader::SetGlobalVector(I().sky, {sky.r, sky.g, sky.b, 1});
  Shader::SetGlobalVector(I().ground, {ground.r, ground.g, ground.b, 1});
}

void SkyAmbientFeature::EndPass::Execute(RenderContext&) { Shader::SetGlobalVector(I().sky, {0, 0, 0, 0}); }

ToneMappingFeature::ToneMappingFeature(const ToneMappingSettings& settings)
    : RendererFeature(kName), settings_(settings), begin_(*this) {}

void ToneMappingFeature::AddPasses(Pipeline& pipeline) {
  pipeline.EnqueuePass(begin_);
  pipeline.EnqueuePass(end_);
}

float ToneMappingFeature::Curve(float value, float exposure) {
  constexpr float kKnee = 0.8f;
  float c = value * exposure;
  if (c < kKnee) return c;
  return kKnee + (1.0f - kKnee) * (1.0f - std::exp(-(c - kKnee) / (1.0f - kKnee)));
}

void ToneMappingFeature::BeginPass::Execute(RenderContext&) {
  Shader::SetGlobalVector(I().tone, {1, feature.settings_.exposure, 0, 0});
}

void ToneMappingFeature::EndPass::Execute(RenderContext&) { Shader::SetGlobalVector(I().tone, {0, 1, 0, 0}); }

}  // namespace engine
