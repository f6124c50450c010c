#include "engine/render/ShaderLibrary.h"

#include <algorithm>

namespace engine {

namespace {

const char* kStandardVertex = R"(#version 330 core
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in mat4 a_Model;
uniform mat4 _ViewProj;
uniform vec4 _MainTex_ST;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_Uv;
out vec4 v_Color;
#ifdef LIGHTING
// The sun's shadow map: world to map (uv, depth), and the receiver's push along its normal (x).
uniform mat4 _ShadowMatrix;
uniform vec4 _ShadowParams;
out vec3 v_ShadowPos;
#endif
void main() {
  vec4 world = a_Model * vec4(a_Position, 1.0);
  v_WorldPos = world.xyz;
  v_Normal = transpose(inverse(mat3(a_Model))) * a_Normal;
  v_Uv = a_Uv * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Color = a_Color;
#ifdef LIGHTING
  float len = length(v_Normal);
  vec3 n = len > 0.0001 ? v_Normal / len : vec3(0.0);
  v_ShadowPos = (_ShadowMatrix * vec4(world.xyz + n * _ShadowParams.w, 1.0)).xyz;
#endif
  gl_Position = _ViewProj * world;
}
)";

// Takes positions as clip coordinates already, without any matrix, so the mesh drawn with it has
// to span -1 to 1 in x and y to cover the target.
const char* kFullScreenVertex = R"(#version 330 core
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_Uv;
out vec2 v_Uv;
void main() {
  v_Uv = a_Uv;
  gl_Position = vec4(a_Position.xy, 0.0, 1.0);
}
)";

// Lighting and fog shared by the lit and unlit fragment stages. _FogParams: x mode (0 off,
// 1 linear, 2 exponential, 3 exponential squared), y density, z start, w end.
// Lit surfaces also take the sun's shadow (_ShadowParams: x strength, 0 for none; y the map's texel
// in uv; z the soft edge in texels; w the receiver's push along its normal in metres; _ShadowFade:
// the view distances where shadows fade out), the sky's ambient (_AmbientSky.w 1: light from above in
// _AmbientSky, from below in _AmbientGround, instead of the flat _AmbientColor) and the tone curve
// (_ToneMapping: x 1 on, y exposure). The tone curve is applied here, where light and emission add up past 1, because the
// 3D image keeps 8 bits a channel: unlit colours are display colours already and pass unchanged.
const char* kSurfaceFragment = R"(#version 330 core
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
in vec4 v_Color;
uniform sampler2D _MainTex;
uniform vec4 _BaseColor;
uniform vec4 _EmissionColor;
uniform vec3 _LightDirection;
uniform vec4 _LightColor;
uniform vec4 _AmbientColor;
uniform vec4 _FogColor;
uniform vec4 _FogParams;
uniform vec3 _CameraPosition;
layout(location = 0) out vec4 o_Color;

vec3 ApplyFog(vec3 color) {
  float mode = _FogParams.x;
  if (mode < 0.5) return color;
  float d = length(v_WorldPos - _CameraPosition);
  float keep;
  if (mode < 1.5) {
    keep = clamp((_FogParams.w - d) / max(_FogParams.w - _FogParams.z, 0.0001), 0.0, 1.0);
  } else if (mode < 2.5) {
    keep = exp(-_FogParams.y * d);
  } else {
    float k = _FogParams.y * d;
    keep = exp(-k * k);
  }
  return mix(_FogColor.rgb, color, keep);
}

#ifdef LIGHTING
in vec3 v_ShadowPos;
uniform highp sampler2DShadow _ShadowMap;
uniform vec4 _ShadowParams;
uniform vec4 _ShadowFade;
uniform vec4 _AmbientSky;
uniform vec4 _AmbientGround;
uniform vec4 _ToneMapping;

// 1 in the sun, 0 in full shadow: four bilinear comparisons around the point for a soft edge, or
// one with a softness of 0.
float SunVisibility() {
  if (_ShadowParams.x <= 0.0) return 1.0;
  vec3 p = v_ShadowPos;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float s;
  if (_ShadowParams.z > 0.0) {
    vec2 o = vec2(_ShadowParams.y * _ShadowParams.z);
    s = texture(_ShadowMap, vec3(p.xy + vec2(-o.x, -o.y), p.z));
    s += texture(_ShadowMap, vec3(p.xy + vec2(o.x, -o.y), p.z));
    s += texture(_ShadowMap, vec3(p.xy + vec2(-o.x, o.y), p.z));
    s += texture(_ShadowMap, vec3(p.xy + vec2(o.x, o.y), p.z));
    s *= 0.25;
  } else {
    s = texture(_ShadowMap, p);  // one comparison blend: the map's own texel of softness
  }
  float fade = clamp((length(v_WorldPos - _CameraPosition) - _ShadowFade.x) / max(_ShadowFade.y - _ShadowFade.x, 0.001), 0.0, 1.0);
  return 1.0 - _ShadowParams.x * (1.0 - mix(s, 1.0, fade));
}

vec3 Ambient(vec3 n) {
  if (_AmbientSky.w < 0.5) return _AmbientColor.rgb;
  return mix(_AmbientGround.rgb, _AmbientSky.rgb, n.y * 0.5 + 0.5);
}

// A filmic shoulder: straight up to the knee, then rolling off towards white without clipping.
vec3 ToneMap(vec3 c) {
  if (_ToneMapping.x < 0.5) return c;
  const float knee = 0.8;
  c *= _ToneMapping.y;
  vec3 over = max(c - knee, 0.0);
  vec3 rolled = knee + (1.0 - knee) * (1.0 - exp(-over / (1.0 - knee)));
  return mix(c, rolled, step(knee, c));
}
#endif

void main() {
  vec4 albedo = texture(_MainTex, v_Uv) * _BaseColor * v_Color;
#ifdef LIGHTING
  vec3 n = v_Normal;
  float len = length(n);
  n = len > 0.0001 ? n / len : vec3(0.0, 1.0, 0.0);
  float ndl = max(dot(n, -_LightDirection), 0.0);
  float sun = ndl > 0.0 ? ndl * SunVisibility() : 0.0;
  vec3 color = albedo.rgb * (Ambient(n) + _LightColor.rgb * sun);
#ifdef _EMISSION
  color += _EmissionColor.rgb;
#endif
  color = ToneMap(color);
#else
  vec3 color = albedo.rgb;
#ifdef _EMISSION
  color += _EmissionColor.rgb;
#endif
#endif
  o_Color = vec4(ApplyFog(color), albedo.a);
}
)";

// Scrolling shifts the texture coordinate by speed times _Time.y, so speed 1 moves u by 0.25 when
// _Time.y is 0.25. _Intensity scales the colour but not alpha. Fog is not applied here.
const char* kBeamFragment = R"(#version 330 core
in vec2 v_Uv;
in vec4 v_Color;
uniform sampler2D _MainTex;
uniform vec4 _BaseColor;
uniform vec4 _ScrollSpeed;
uniform vec4 _Time;
uniform float _Intensity;
layout(location = 0) out vec4 o_Color;
void main() {
  vec2 uv = v_Uv + _ScrollSpeed.xy * _Time.y;
  vec4 c = texture(_MainTex, uv) * _BaseColor * v_Color;
  o_Color = vec4(c.rgb * _Intensity, c.a);
}
)";

const char* kBlitFragment = R"(#version 330 core
in vec2 v_Uv;
uniform sampler2D _MainTex;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_Uv); }
)";

// Blends by height: v 0 gives the bottom colour, v 1 the top one, and 0.5 their average.
const char* kSkyFragment = R"(#version 330 core
in vec2 v_Uv;
uniform vec4 _SkyTop;
uniform vec4 _SkyBottom;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = mix(_SkyBottom, _SkyTop, v_Uv.y); }
)";

// Depth only, from the sun: what the shadow map holds.
const char* kShadowCasterVertex = R"(#version 330 core
layout(location = 0) in vec3 a_Position;
layout(location = 4) in mat4 a_Model;
uniform mat4 _ViewProj;
void main() { gl_Position = _ViewProj * (a_Model * vec4(a_Position, 1.0)); }
)";

const char* kShadowCasterFragment = R"(#version 330 core
void main() {}
)";

// What an emissive surface gives the bloom, drawn small into the glow target: lit surfaces their
// emission, unlit ones their whole colour (they are light), the beam its colour times its intensity,
// each past the bright-pass threshold. Only where the camera saw the surface: its view depth against
// the camera's depth texture. _GlowTarget: xy 1 / the glow target's size, z the camera's near plane
// (negative: orthographic), w its far plane; _BloomParams: x threshold, y its soft knee.
const char* kGlowVertex = R"(#version 330 core
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in mat4 a_Model;
uniform mat4 _ViewProj;
uniform vec4 _MainTex_ST;
out vec2 v_Uv;
out vec4 v_Color;
void main() {
  v_Uv = a_Uv * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Color = a_Color;
  gl_Position = _ViewProj * (a_Model * vec4(a_Position, 1.0));
}
)";

const char* kGlowFragment = R"(#version 330 core
in vec2 v_Uv;
in vec4 v_Color;
uniform sampler2D _MainTex;
uniform vec4 _BaseColor;
uniform vec4 _EmissionColor;
uniform highp sampler2D _CameraDepthTexture;
uniform vec4 _GlowTarget;
uniform vec4 _BloomParams;
#ifdef GLOW_BEAM
uniform vec4 _ScrollSpeed;
uniform vec4 _Time;
uniform float _Intensity;
#endif
layout(location = 0) out vec4 o_Color;

float ViewDepth(float d) {
  float n = abs(_GlowTarget.z), f = _GlowTarget.w;
  return _GlowTarget.z < 0.0 ? n + d * (f - n) : n * f / (f - d * (f - n));
}

void main() {
  float seen = ViewDepth(texture(_CameraDepthTexture, gl_FragCoord.xy * _GlowTarget.xy).r);
  if (ViewDepth(gl_FragCoord.z) > seen * 1.005 + 0.02) discard;
#if defined(GLOW_BEAM)
  vec4 c = texture(_MainTex, v_Uv + _ScrollSpeed.xy * _Time.y) * _BaseColor * v_Color;
  vec3 glow = c.rgb * c.a * _Intensity;
#elif defined(GLOW_LIT)
  vec3 glow = _EmissionColor.rgb;
#else
  vec4 c = texture(_MainTex, v_Uv) * _BaseColor * v_Color;
  vec3 glow = c.rgb * c.a + _EmissionColor.rgb;
#endif
  // The bright-pass, with a soft knee: only what glows past the threshold blooms.
  float bright = max(glow.r, max(glow.g, glow.b));
  float knee = _BloomParams.y;
  float soft = clamp(bright - _BloomParams.x + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee);
  o_Color = vec4(glow * max(soft, bright - _BloomParams.x) / max(bright, 0.0001), 1.0);
}
)";

// Bloom's blur chain: Down, a 4 x 4 box to half size; Up, a tent of the smaller level added onto the
// larger; Add, the same tent of the first level times _BloomAdd.x added onto the 3D image.
const char* kBloomFragment = R"(#version 330 core
in vec2 v_Uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _BloomAdd;
layout(location = 0) out vec4 o_Color;

vec3 FourTaps(vec2 uv, vec2 t) {
  vec3 s = texture(_MainTex, uv + vec2(-t.x, -t.y)).rgb;
  s += texture(_MainTex, uv + vec2(t.x, -t.y)).rgb;
  s += texture(_MainTex, uv + vec2(-t.x, t.y)).rgb;
  s += texture(_MainTex, uv + vec2(t.x, t.y)).rgb;
  return s * 0.25;
}

void main() {
#if defined(BLOOM_DOWN)
  o_Color = vec4(FourTaps(v_Uv, _MainTex_TexelSize.xy), 1.0);
#elif defined(BLOOM_ADD)
  o_Color = vec4(FourTaps(v_Uv, _MainTex_TexelSize.xy * 0.5) * _BloomAdd.x, 1.0);
#else
  o_Color = vec4(FourTaps(v_Uv, _MainTex_TexelSize.xy * 0.5), 1.0);
#endif
}
)";

// The present step with the slow-motion look folded in, over the scaled 3D image (_MainTex): its
// desaturation and vignette. _Composite: y the vignette's darkening at the corners, z the colour
// taken out, w the image's aspect (width / height).
const char* kPostCompositeFragment = R"(#version 330 core
in vec2 v_Uv;
uniform sampler2D _MainTex;
uniform vec4 _Composite;
layout(location = 0) out vec4 o_Color;
void main() {
  vec3 c = texture(_MainTex, v_Uv).rgb;
  float grey = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(c, vec3(grey), _Composite.z);
  // Distance from the centre in screen proportions, 1 at the corners.
  vec2 d = (v_Uv - 0.5) * vec2(_Composite.w, 1.0);
  float r = length(d) / length(vec2(0.5 * _Composite.w, 0.5));
  c *= 1.0 - _Composite.y * smoothstep(0.35, 1.0, r);
  o_Color = vec4(c, 1.0);
}
)";

// The defaults change nothing: white times white leaves the vertex colour as it is, scale 1 with
// offset 0 keeps the texture coordinates, and black emission adds no light.
std::vector<ShaderProperty> SurfaceProperties() {
  return {
      {"_BaseColor", ShaderPropertyType::Color, {1, 1, 1, 1}, {}},
      {"_MainTex", ShaderPropertyType::Texture, {}, "white"},
      {"_MainTex_ST", ShaderPropertyType::Vector, {1, 1, 0, 0}, {}},
      {"_EmissionColor", ShaderPropertyType::Color, {0, 0, 0, 1}, {}},
  };
}

// Glow draws add up into the small glow target, which has no depth of its own.
RenderState GlowState(RenderState forward) {
  forward.blend = BlendMode::Additive;
  forward.zWrite = false;
  forward.zTest = false;
  return forward;
}

ShaderSource Surface(const char* name, bool lit, bool transparent) {
  ShaderSource s;
  s.name = name;
  ShaderPass pass{"Forward", kStandardVertex, kSurfaceFragment, {}, {}};
  if (lit) pass.defines.push_back("LIGHTING");
  if (transparent) {
    pass.state.blend = BlendMode::Alpha;
    pass.state.zWrite = false;
  }
  s.passes.push_back(pass);
  s.passes.push_back({"Glow", kGlowVertex, kGlowFragment, GlowState(pass.state), {lit ? "GLOW_LIT" : "GLOW_UNLIT"}});
  s.properties = SurfaceProperties();
  s.keywords = {"_EMISSION"};
  s.renderQueue = transparent ? kDefaultTransparentQueue : kGeometryQueue;
  return s;
}

}  // namespace

const char* ShaderLibrary::StandardVertex() { return kStandardVertex; }
const char* ShaderLibrary::FullScreenVertex() { return kFullScreenVertex; }

ShaderLibrary& ShaderLibrary::Instance() {
  static ShaderLibrary library;
  return library;
}

ShaderLibrary::ShaderLibrary() {
  Register(Surface("Lit", true, false));
  Register(Surface("Unlit", false, false));
  Register(Surface("Transparent/Lit", true, true));
  Register(Surface("Transparent/Unlit", false, true));

  ShaderSource beam;
  beam.name = "ScrollingBeam";
  RenderState additive;
  additive.blend = BlendMode::Additive;
  additive.zWrite = false;
  additive.cull = CullMode::Off;
  beam.passes.push_back({"Forward", kStandardVertex, kBeamFragment, additive, {}});
  beam.passes.push_back({"Glow", kGlowVertex, kGlowFragment, GlowState(additive), {"GLOW_BEAM"}});
  beam.keywords = {"_EMISSION"};  // the forward pass ignores it: a beam glows when it has it
  beam.properties = {
      {"_BaseColor", ShaderPropertyType::Color, {1, 1, 1, 1}, {}},
      {"_MainTex", ShaderPropertyType::Texture, {}, "white"},
      {"_MainTex_ST", ShaderPropertyType::Vector, {1, 1, 0, 0}, {}},
      {"_ScrollSpeed", ShaderPropertyType::Vector, {1, 0, 0, 0}, {}},
      {"_Intensity", ShaderPropertyType::Float, {1, 0, 0, 0}, {}},
  };
  beam.renderQueue = kDefaultTransparentQueue;
  Register(beam);

  RenderState fullScreen;
  fullScreen.zWrite = false;
  fullScreen.zTest = false;
  fullScreen.cull = CullMode::Off;
  ShaderSource blit;
  blit.name = "Hidden/Blit";
  blit.passes.push_back({"Copy", kFullScreenVertex, kBlitFragment, fullScreen, {}});
  blit.properties = {{"_MainTex", ShaderPropertyType::Texture, {}, "white"}};
  Register(blit);

  ShaderSource bloom;
  bloom.name = "Hidden/Bloom";
  RenderState add = fullScreen;
  add.blend = BlendMode::Additive;
  bloom.passes.push_back({"Down", kFullScreenVertex, kBloomFragment, fullScreen, {"BLOOM_DOWN"}});
  bloom.passes.push_back({"Up", kFullScreenVertex, kBloomFragment, add, {"BLOOM_UP"}});
  bloom.passes.push_back({"Add", kFullScreenVertex, kBloomFragment, add, {"BLOOM_ADD"}});
  bloom.properties = {{"_MainTex", ShaderPropertyType::Texture, {}, "black"}};
  Register(bloom);

  ShaderSource composite;
  composite.name = "Hidden/PostComposite";
  composite.passes.push_back({"Present", kFullScreenVertex, kPostCompositeFragment, fullScreen, {}});
  composite.properties = {{"_MainTex", ShaderPropertyType::Texture, {}, "white"}};
  Register(composite);

  ShaderSource caster;
  caster.name = "Hidden/ShadowCaster";
  RenderState depthOnly;
  depthOnly.cull = CullMode::Off;  // single-sided quads cast too
  caster.passes.push_back({"ShadowCaster", kShadowCasterVertex, kShadowCasterFragment, depthOnly, {}});
  Register(caster);

  ShaderSource sky;
  sky.name = "Hidden/Sky";
  sky.passes.push_back({"Gradient", kFullScreenVertex, kSkyFragment, fullScreen, {}});
  sky.properties = {{"_SkyTop", ShaderPropertyType::Color, {0.3f, 0.5f, 0.9f, 1}, {}},
                    {"_SkyBottom", ShaderPropertyType::Color, {0.8f, 0.9f, 1, 1}, {}}};
  sky.renderQueue = kBackgroundQueue;
  Register(sky);
}

// Gives null for an unknown name. After a replacement it returns the newer shader, while pointers
// fetched earlier still lead to the old one.
Shader* ShaderLibrary::Find(std::string_view name) {
  auto it = shaders_.find(std::string(name));
  return it == shaders_.end() ? nullptr : it->second.get();
}

Shader* ShaderLibrary::Register(ShaderSource source) {
  // Copied first, because source is moved from on the next line and the name is needed as the key.
  std::string name = source.name;
  auto shader = std::make_shared<Shader>(std::move(source));
  Shader* raw = shader.get();
  auto it = shaders_.find(name);
  if (it != shaders_.end()) retired_.push_back(std::move(it->second));  // materials may still point at it
  // raw was taken before this move, which leaves shader empty.
  shaders_[name] = std::move(shader);
  return raw;
}

std::vector<std::string> ShaderLibrary::Names() const {
  std::vector<std::string> out;
  for (auto& [name, s] : shaders_) out.push_back(name);
  // Sorting makes the result independent of the container's order. Replaced shaders are not
  // listed.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace engine
