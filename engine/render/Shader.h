// Shaders: GLSL programs written for "#version 330 core" within what OpenGL ES 3.0 accepts (the
// header is swapped for ES contexts), with passes, keyword variants compiled on first use, declared
// properties with defaults, and shader-wide globals (camera, light, fog, time, textures by name).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector4.h"
#include "engine/render/RenderState.h"

namespace engine {

class Texture;

enum class ShaderPropertyType { Color, Float, Vector, Texture };

struct ShaderProperty {
  std::string name;
  ShaderPropertyType type = ShaderPropertyType::Float;
  Vector4 value;                     // colours as r, g, b, a; floats in x
  std::string texture = "white";     // default for textures: "white" or "black"
};

struct ShaderPass {
  std::string name;
  std::string vertex;    // GLSL, starting with "#version 330 core"
  std::string fragment;
  RenderState state;
  std::vector<std::string> defines;  // always on for this pass
};

struct ShaderSource {
  std::string name;
  std::vector<ShaderPass> passes;
  std::vector<ShaderProperty> properties;
  std::vector<std::string> keywords;  // at most 32
  int renderQueue = kGeometryQueue;
};

// One compiled variant of a pass, with its active uniforms resolved to property ids.
struct ShaderProgram {
  struct Uniform {
    int location = -1;
    int propertyId = -1;
    unsigned type = 0;  // GL type enum
    int unit = -1;      // texture unit for samplers
    bool declared = false;    // a shader property: materials set it
    bool overridden = false;  // a material set it though the shader does not declare it
  };
  unsigned id = 0;
  bool failed = false;
  // The shader globals these uniforms last got: undeclared uniforms upload only when they change.
  uint64_t globalsVersion = 0;
  std::vector<Uniform> uniforms;
};

class Shader {
 public:
  explicit Shader(ShaderSource source);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // Property names to small integers, the same for every shader and material.
  static int PropertyToId(std::string_view name);
  static const std::string& PropertyName(int id);

  // Values every shader sees unless the material sets its own.
  static void SetGlobalVector(int id, Vector4 v);
  static void SetGlobalFloat(int id, float f) { SetGlobalVector(id, {f, 0, 0, 0}); }
  static void SetGlobalColor(int id, Color c) { SetGlobalVector(id, {c.r, c.g, c.b, c.a}); }
  static void SetGlobalMatrix(int id, const Matrix4x4& m);
  // Held by handle: a texture that dies while set reads as unset.
  static void SetGlobalTexture(int id, Texture* texture);
  // Rises with every global change, so binders know when to upload again.
  static uint64_t GlobalsVersion();
  static bool GlobalVector(int id, Vector4& out);
  static const Matrix4x4* GlobalMatrix(int id);
  static Texture* GlobalTexture(int id);

  // The GLSL as compiled for the current context: the ES header and the keyword defines in place.
  static std::string PrepareSource(std::string_view source, const std::vector<std::string>& defines, bool es);

  const std::string& Name() const { return source_.name; }
  int RenderQueue() const { return source_.renderQueue; }
  int PassCount() const { return static_cast<int>(source_.passes.size()); }
  const ShaderPass& Pass(int index) const { return source_.passes[static_cast<size_t>(index)]; }
  // A pass's name as a tag id (PropertyToId of the name: "Forward" is the lit pass); -1 out of range.
  int PassTag(int index) const {
    return index >= 0 && index < PassCount() ? passTags_[static_cast<size_t>(index)] : -1;
  }
  const std::vector<ShaderProperty>& Properties() const { return source_.properties; }
  const ShaderProperty* FindProperty(int id) const;
  const std::vector<std::string>& Keywords() const { return source_.keywords; }
  // Bit of a keyword in variant masks; -1 when the shader does not know it.
  int KeywordBit(std::string_view keyword) const;

  // The program for a pass and keyword mask, compiled on first use; null when compiling failed
  // (logged once).
  ShaderProgram* Program(int pass, uint32_t keywordMask);

 private:
  struct Variant {
    int pass;
    uint32_t mask;
    ShaderProgram program;
  };
  ShaderSource source_;
  std::vector<int> propertyIds_;
  std::vector<int> passTags_;
  std::vector<std::unique_ptr<Variant>> variants_;
  uint32_t epoch_ = 0;
};

}  // namespace engine
