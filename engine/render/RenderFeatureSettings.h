// The art features of the pipeline as project.json's "rendering" block sets them: sun shadows, the
// sky's ambient light, tone mapping, bloom and the slow-motion look. Each can be switched off alone.
// Plain data with its limits; header-only, so the project settings read it without the renderer.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/FieldVisitor.h"

namespace engine {

struct ShadowSettings {
  bool enabled = true;
  int resolution = 1024;      // the map's side in texels, 256..4096
  float distance = 28.0f;     // metres from the camera the map covers, 2..500
  float strength = 0.7f;      // how much of the sun a shadow takes away, 0..1
  float softness = 1.0f;      // the soft edge's radius in texels, 0..4
  float depthBias = 1.5f;     // slope-scaled depth offset of the casters, 0..10
  float normalBias = 1.0f;    // receivers pushed along their normal, in texels, 0..10
  void Visit(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("resolution", resolution);
    v.Field("distance", distance);
    v.Field("strength", strength);
    v.Field("softness", softness);
    v.Field("depthBias", depthBias);
    v.Field("normalBias", normalBias);
  }
};

struct SkyAmbientSettings {
  bool enabled = true;
  float intensity = 0.42f;  // the brightness of the light from the sky above, 0..2
  void Visit(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("intensity", intensity);
  }
};

struct ToneMappingSettings {
  bool enabled = true;
  float exposure = 1.0f;  // multiplies the lit colour before the curve, 0.05..8
  void Visit(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("exposure", exposure);
  }
};

struct BloomSettings {
  bool enabled = true;
  float threshold = 0.5f;  // glow below this brightness adds nothing, 0..4
  float intensity = 1.0f;  // how strongly the blurred glow adds back, 0..8
  int downsample = 3;      // the glow is drawn at 1/2^downsample of the 3D image, 1..4
  int iterations = 0;      // blur steps, each at half the size of the one before, 0..6
  void Visit(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("threshold", threshold);
    v.Field("intensity", intensity);
    v.Field("downsample", downsample);
    v.Field("iterations", iterations);
  }
};

struct SlowMotionLookSettings {
  bool enabled = true;
  float vignette = 0.45f;      // darkening of the corners at full effect, 0..1
  float desaturation = 0.3f;   // colour taken out at full effect, 0..1
  float fadeSeconds = 0.25f;   // real seconds to fade in and out, 0..5
  void Visit(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("vignette", vignette);
    v.Field("desaturation", desaturation);
    v.Field("fadeSeconds", fadeSeconds);
  }
};

struct RenderFeatureSettings {
  ShadowSettings shadows;
  SkyAmbientSettings skyAmbient;
  ToneMappingSettings toneMapping;
  BloomSettings bloom;
  SlowMotionLookSettings slowMotionLook;

  void Visit(FieldVisitor& v) {
    v.Field("shadows", shadows);
    v.Field("skyAmbient", skyAmbient);
    v.Field("toneMapping", toneMapping);
    v.Field("bloom", bloom);
    v.Field("slowMotionLook", slowMotionLook);
  }

  struct Problem {
    std::string path;  // below the block, e.g. "/shadows/resolution"
    std::string reason;
  };
  // Values outside their limits (NaN included), each with its place.
  std::vector<Problem> Check() const {
    std::vector<Problem> out;
    auto range = [&out](const char* path, double value, double lo, double hi) {
      if (!(value >= lo && value <= hi))  // false for NaN too
        out.push_back({path, "expected a number from " + Number(lo) + " to " + Number(hi)});
    };
    range("/shadows/resolution", shadows.resolution, 256, 4096);
    range("/shadows/distance", shadows.distance, 2, 500);
    range("/shadows/strength", shadows.strength, 0, 1);
    range("/shadows/softness", shadows.softness, 0, 4);
    range("/shadows/depthBias", shadows.depthBias, 0, 10);
    range("/shadows/normalBias", shadows.normalBias, 0, 10);
    range("/skyAmbient/intensity", skyAmbient.intensity, 0, 2);
    range("/toneMapping/exposure", toneMapping.exposure, 0.05, 8);
    range("/bloom/threshold", bloom.threshold, 0, 4);
    range("/bloom/intensity", bloom.intensity, 0, 8);
    range("/bloom/downsample", bloom.downsample, 1, 4);
    range("/bloom/iterations", bloom.iterations, 0, 6);
    range("/slowMotionLook/vignette", slowMotionLook.vignette, 0, 1);
    range("/slowMotionLook/desaturation", slowMotionLook.desaturation, 0, 1);
    range("/slowMotionLook/fadeSeconds", slowMotionLook.fadeSeconds, 0, 5);
    return out;
  }

 private:
  static std::string Number(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
};

}  // namespace engine
