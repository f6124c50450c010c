// Materials: a shader plus named properties (colours, floats, vectors, textures) and keywords that
// pick shader variants (_EMISSION). "_Color" is another name for "_BaseColor"; a texture's tiling
// and offset live in the vector "<texture>_ST". Renderers share materials; Renderer::Material()
// gives a renderer its own copy on first use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"
#include "engine/render/RenderState.h"

namespace engine {

class FieldVisitor;
class Shader;
class Texture;

class Material {
 public:
  // A "Lit" material.
  Material();
  explicit Material(Shader* shader);
  // An unknown shader name logs and falls back on "Lit".
  explicit Material(std::string_view shaderName);
  Material(const Material& other);
  Material& operator=(const Material& other);
  ~Material();

  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Shader* GetShader() const { return shader_; }
  void SetShader(Shader* shader);

  void SetColor(std::string_view name, Color c);
  void SetColor(int id, Color c);
  Color GetColor(std::string_view name) const;
  Color GetColor(int id) const;
  void SetFloat(std::string_view name, float f);
  void SetFloat(int id, float f);
  float GetFloat(std::string_view name) const;
  void SetInt(std::string_view name, int i) { SetFloat(name, static_cast<float>(i)); }
  int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
  void SetVector(std::string_view name, Vector4 v);
  void SetVector(int id, Vector4 v);
  Vector4 GetVector(std::string_view name) const;
  Vector4 GetVector(int id) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
  void SetTexture(int id, std::shared_ptr<Texture> texture);
  // A texture by asset path, read on first use through the texture library.
  void SetTexturePath(std::string_view name, std::string path);
  Texture* GetTexture(std::string_view name) const;
  Texture* GetTexture(int id) const;
  void SetTextureOffset(std::string_view name, Vector2 offset);
  void SetTextureScale(std::string_view name, Vector2 scale);
  Vector2 GetTextureOffset(std::string_view name) const;
  Vector2 GetTextureScale(std::string_view name) const;
  // The shader declares it, or this material holds a value for it.
  bool HasProperty(std::string_view name) const;
  bool HasProperty(int id) const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  void SetKeyword(std::string_view keyword, bool on) { on ? EnableKeyword(keyword) : DisableKeyword(keyword); }
  const std::vector<std::string>& Keywords() const { return keywords_; }

  // The shader's queue unless set (-1 goes back to the shader's).
  int RenderQueue() const;
  void SetRenderQueue(int queue) {
    renderQueue_ = queue;
    Touch();
  }
  bool IsTransparent() const { return RenderQueue() >= kTransparentQueue; }
  // Overrides of the shader pass's state.
  // State changes count as changes of the material: batches and bound state must see them.
  void SetBlendMode(BlendMode mode) {
    blend_ = mode;
    Touch();
  }
  void SetZWrite(bool on) {
    zWrite_ = on;
    Touch();
  }
  void SetCullMode(CullMode mode) {
    cull_ = mode;
    Touch();
  }
  void ClearStateOverrides();
  RenderState PassState(int pass) const;

  // Serialised form: {"name", "shader", "renderQueue", "colors": {name: colour}, "floats", "vectors",
  // "textures": {name: asset path}, "keywords": [..]}.
  void Visit(FieldVisitor& v);
  // How reading checks that a texture path names something; false with the reason. The data side
  // installs it (it knows the asset folder); without one, paths are taken on trust.
  using TextureCheck = std::function<bool(std::string_view path, std::string* reason)>;
  static void SetTextureCheck(TextureCheck check);

  // For the drawer: the variant mask of the enabled keywords the shader knows, and values by id.
  uint32_t KeywordMask() const;
  bool FindValue(int id, Vector4& out) const;
  Texture* FindTexture(int id) const;
  // Rises with every change.
  uint64_t Version() const { return version_; }
  // Materials that draw alike (shader, variant, values, textures, queue and state) may share one
  // instanced draw; the hash is equal for such materials.
  uint64_t ContentHash() const;
  bool SameContent(const Material& other) const;

 private:
  enum class Kind : uint8_t { Color, Float, Vector };
  struct Value {
    int id;
    Kind kind;
    Vector4 value;
  };
  struct TextureSlot {
    int id;
    mutable std::shared_ptr<Texture> texture;
    std::string path;
    mutable bool resolved = false;
  };
  void Set(int id, Kind kind, Vector4 v);
  const Value* Find(int id) const;
  const TextureSlot* FindSlot(int id) const;
  Vector4 DefaultValue(int id) const;
  void Touch() {
    ++version_;
    maskValid_ = false;
  }

  std::string name_;
  Shader* shader_ = nullptr;
  std::vector<Value> values_;
  std::vector<TextureSlot> textures_;
  std::vector<std::string> keywords_;
  int renderQueue_ = -1;
  std::optional<BlendMode> blend_;
  std::optional<bool> zWrite_;
  std::optional<CullMode> cull_;
  uint64_t version_ = 1;
  mutable uint32_t mask_ = 0;
  mutable bool maskValid_ = false;
  mutable uint64_t hash_ = 0;
  mutable uint64_t hashVersion_ = 0;
};

}  // namespace engine
