#include "game/rendering/OutlineShaders.h"

#include "engine/render/ShaderLibrary.h"

namespace Rendering::Outline {

namespace {

const char* kFlatFragment = R"(#version 330 core
uniform vec4 _BaseColor;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = vec4(_BaseColor.rgb, 1.0); }
)";

// Nine taps weighted 1-2-1 by 1-2-1; bilinear sampling between texels widens it for free. The taps
// are _BlurSize texels apart in the coarser of the source and the target, so the pass that shrinks
// the full-size mask blurs as much as the passes after it.
const char* kBlurFragment = R"(#version 330 core
in vec2 v_Uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _BlurSize;
layout(location = 0) out vec4 o_Color;
void main() {
  vec2 target = abs(vec2(dFdx(v_Uv.x), dFdy(v_Uv.y)));
  vec2 d = max(_MainTex_TexelSize.xy, target) * _BlurSize;
  vec4 c = texture(_MainTex, v_Uv) * 4.0;
  c += (texture(_MainTex, v_Uv + vec2(d.x, 0.0)) + texture(_MainTex, v_Uv - vec2(d.x, 0.0)) +
        texture(_MainTex, v_Uv + vec2(0.0, d.y)) + texture(_MainTex, v_Uv - vec2(0.0, d.y))) * 2.0;
  c += texture(_MainTex, v_Uv + d) + texture(_MainTex, v_Uv - d) +
       texture(_MainTex, v_Uv + vec2(d.x, -d.y)) + texture(_MainTex, v_Uv + vec2(-d.x, d.y));
  o_Color = c / 16.0;
}
)";

// The mask is cleared to transparent black, so the blurred colour is premultiplied by its cover:
// dividing by alpha gives the outline colour back, and the ring is the cover the blur added.
const char* kCompositeFragment = R"(#version 330 core
in vec2 v_Uv;
uniform sampler2D _OutlineMask;
uniform sampler2D _OutlineBlurred;
uniform float _Intensity;
layout(location = 0) out vec4 o_Color;
void main() {
  float inside = texture(_OutlineMask, v_Uv).a;
  vec4 blurred = texture(_OutlineBlurred, v_Uv);
  float ring = clamp((blurred.a - inside) * _Intensity, 0.0, 1.0);
  vec3 color = blurred.a > 0.001 ? blurred.rgb / blurred.a : vec3(0.0);
  o_Color = vec4(color, ring);
}
)";

}  // namespace

void RegisterOutlineShaders() {
  engine::ShaderLibrary& library = engine::ShaderLibrary::Instance();
  if (library.Find("Outline/Composite")) return;

  engine::ShaderSource flat;
  flat.name = "Outline/Flat";
  flat.passes.push_back({"Mask", engine::ShaderLibrary::StandardVertex(), kFlatFragment, {}, {}});
  flat.properties = {{"_BaseColor", engine::ShaderPropertyType::Color, {1, 1, 1, 1}, {}}};
  library.Register(flat);

  engine::RenderState fullScreen;
  fullScreen.zTest = false;
  fullScreen.zWrite = false;
  fullScreen.cull = engine::CullMode::Off;

  engine::ShaderSource blur;
  blur.name = "Outline/Blur";
  blur.passes.push_back({"Blur", engine::ShaderLibrary::FullScreenVertex(), kBlurFragment, fullScreen, {}});
  blur.properties = {{"_MainTex", engine::ShaderPropertyType::Texture, {}, "black"},
                     {"_BlurSize", engine::ShaderPropertyType::Float, {1, 0, 0, 0}, {}}};
  library.Register(blur);

  engine::ShaderSource composite;
  composite.name = "Outline/Composite";
  engine::RenderState over = fullScreen;
  over.blend = engine::BlendMode::Alpha;
  composite.passes.push_back({"Outline", engine::ShaderLibrary::FullScreenVertex(), kCompositeFragment, over, {}});
  composite.properties = {{"_OutlineMask", engine::ShaderPropertyType::Texture, {}, "black"},
                          {"_OutlineBlurred", engine::ShaderPropertyType::Texture, {}, "black"},
                          {"_Intensity", engine::ShaderPropertyType::Float, {3, 0, 0, 0}, {}}};
  composite.renderQueue = engine::kTransparentQueue;
  library.Register(composite);
}

}  // namespace Rendering::Outline
