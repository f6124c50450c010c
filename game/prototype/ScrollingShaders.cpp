/*
 * Defines an additive shader that samples a base and a noise texture, each with its own tiling and
 * offset, and registers it in the shader library. The fragment text is paired with the library's
 * standard vertex stage. DotController's default property name matches the noise vector here,
 * which is how its scrolling reaches the picture.
 */
#include "game/prototype/ScrollingShaders.h"

#include "engine/render/ShaderLibrary.h"

namespace prototype {
namespace {

// At strength 1, noise 0.5 leaves the colour as it is, 0 blacks it out and 1 doubles it. The
// _ROUND mask is 1 at the centre, 0.75 squared or about 0.56 halfway out, and 0 from the rim on.
// _SOFTEDGE fades only along v.
const char* kScrolledFragment = R"(#version 330 core
in vec2 v_Uv;
in vec4 v_Color;
uniform sampler2D _MainTex;
uniform sampler2D _NoiseTex;
uniform vec4 _BaseColor;
uniform vec4 _BaseMapTilingOffset;
uniform vec4 _NoiseTilingOffset;
uniform float _Intensity;
uniform float _NoiseStrength;
layout(location = 0) out vec4 o_Color;
void main() {
  vec4 base = texture(_MainTex, v_Uv * _BaseMapTilingOffset.xy + _BaseMapTilingOffset.zw);
  float noise = texture(_NoiseTex, v_Uv * _NoiseTilingOffset.xy + _NoiseTilingOffset.zw).r;
  float mask = 1.0;
#ifdef _ROUND
  vec2 d = v_Uv * 2.0 - 1.0;
  mask = clamp(1.0 - dot(d, d), 0.0, 1.0);
  mask *= mask;
#endif
#ifdef _SOFTEDGE
  mask *= smoothstep(0.0, 0.7, 1.0 - abs(v_Uv.y * 2.0 - 1.0));
#endif
  vec4 c = base * _BaseColor * v_Color;
  // The noise modulates around 1, so strength 0 shows the base texture alone.
  float n = mix(1.0, noise * 2.0, _NoiseStrength);
  o_Color = vec4(c.rgb * _Intensity * n, clamp(c.a * mask * n, 0.0, 1.0));
}
)";

}  // namespace

void RegisterScrollingShaders() {
  engine::ShaderLibrary& library = engine::ShaderLibrary::Instance();
  // A shader already registered under this name is kept, so calling again changes nothing.
  if (library.Find("Prototype/Scrolled")) return;
  engine::ShaderSource s;
  s.name = "Prototype/Scrolled";
  engine::RenderState additive;
  additive.blend = engine::BlendMode::Additive;
  // Glowing layers add up, so none may hide another through the depth buffer, and both faces are
  // drawn.
  additive.zWrite = false;
  additive.cull = engine::CullMode::Off;
  s.passes.push_back({"Forward", engine::ShaderLibrary::StandardVertex(), kScrolledFragment, additive, {}});
  // The tiling defaults of (1, 1, 0, 0) show a texture once and unshifted. Float properties carry
  // their value in the first slot.
  s.properties = {
      {"_BaseColor", engine::ShaderPropertyType::Color, {1, 1, 1, 1}, {}},
      {"_MainTex", engine::ShaderPropertyType::Texture, {}, "white"},
      {"_MainTex_ST", engine::ShaderPropertyType::Vector, {1, 1, 0, 0}, {}},
      {"_NoiseTex", engine::ShaderPropertyType::Texture, {}, "white"},
      {"_BaseMapTilingOffset", engine::ShaderPropertyType::Vector, {1, 1, 0, 0}, {}},
      {"_NoiseTilingOffset", engine::ShaderPropertyType::Vector, {1, 1, 0, 0}, {}},
      {"_Intensity", engine::ShaderPropertyType::Float, {1, 0, 0, 0}, {}},
      {"_NoiseStrength", engine::ShaderPropertyType::Float, {1, 0, 0, 0}, {}},
  };
  // These must match the #ifdef names in the fragment text.
  s.keywords = {"_ROUND", "_SOFTEDGE"};
  s.renderQueue = engine::kDefaultTransparentQueue;
  library.Register(std::move(s));
}

}  // namespace prototype
