// Shaders by name. Built in: "Lit" (one directional light with its shadow map, flat or sky ambient,
// the tone curve, fog), "Unlit", "Transparent/Lit" and "Transparent/Unlit" (alpha blended),
// "ScrollingBeam" (additive, texture scrolled by _ScrollSpeed over time); each of these has a second
// pass, "Glow", that bloom draws emissive (_EMISSION) materials with. The pipeline's own:
// "Hidden/Blit", "Hidden/Sky", "Hidden/ShadowCaster", "Hidden/Bloom", "Hidden/PostComposite".
// Game code registers its own from ShaderSource.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Shader.h"

namespace engine {

class ShaderLibrary {
 public:
  static ShaderLibrary& Instance();
  // Null when no shader has that name.
  Shader* Find(std::string_view name);
  // Replaces a shader of the same name; the old one stays alive for materials that hold it.
  Shader* Register(ShaderSource source);
  std::vector<std::string> Names() const;

  // The vertex stage the built-in mesh shaders share: world position, normal, tiled UV, colour.
  static const char* StandardVertex();
  // The full-screen vertex stage (a quad in clip space, UV 0..1).
  static const char* FullScreenVertex();

 private:
  ShaderLibrary();
  std::unordered_map<std::string, std::shared_ptr<Shader>> shaders_;
  std::vector<std::shared_ptr<Shader>> retired_;
};

}  // namespace engine
