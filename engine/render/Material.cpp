/*
 * Keeps a shader pointer with short lists of overriding values and texture slots, both keyed by
 * integer property id. A value lookup searches the material's own list first, then the shader's
 * declared default. Setters that affect drawing end in Touch(), which raises version_ and drops
 * the cached keyword mask; KeywordMask() and ContentHash() rebuild their caches when next asked.
 * Textures given by path are fetched on first use, so some const methods fill mutable fields.
 * Visit() carries the same data to and from named fields, and reading goes back through the public
 * setters.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureLibrary.h"

namespace engine {

namespace {

// "_Color" and "_BaseColor" are one property.
int Canon(int id) {
  // Both ids are looked up once, on the first call. Folding them means SetColor("_Color", c) and
  // GetColor("_BaseColor") meet in one Value.
  static const int color = Shader::PropertyToId("_Color");
  static const int base = Shader::PropertyToId("_BaseColor");
  return id == color ? base : id;
}
int IdOf(std::string_view name) { return Canon(Shader::PropertyToId(name)); }

Shader* DefaultShader() { return ShaderLibrary::Instance().Find("Lit"); }

std::string StName(std::string_view texture) { return std::string(texture) + "_ST"; }

// One check serves all materials; while it is empty, Visit() skips the test.
Material::TextureCheck textureCheck;

}  // namespace

void Material::SetTextureCheck(TextureCheck check) { textureCheck = std::move(check); }

Material::Material() : shader_(DefaultShader()) {}
Material::Material(Shader* shader) : shader_(shader ? shader : DefaultShader()) {}
Material::Material(std::string_view shaderName) : shader_(ShaderLibrary::Instance().Find(shaderName)) {
  if (!shader_) {
    LogWarning("material: unknown shader '" + std::string(shaderName) + "', using Lit");
    shader_ = DefaultShader();
  }
}
// Copies share the shader and the texture objects but have their own values, paths, keywords and
// overrides. The version and both caches are copied along with the data they describe, so they
// still match it.
Material::Material(const Material& o) = default;
Material& Material::operator=(const Material& o) = default;
Material::~Material() = default;

// Null is ignored. Values and textures stay, so properties that the new shader also declares carry
// over.
void Material::SetShader(Shader* shader) {
  if (!shader) return;
  shader_ = shader;
  Touch();
}

// Keeps at most one Value per id. The last kind wins: a float later set as a colour is written by
// Visit() only under "colors".
void Material::Set(int id, Kind kind, Vector4 v) {
  id = Canon(id);
  for (Value& x : values_) {
    if (x.id == id) {
      x.kind = kind;
      x.value = v;
      Touch();
      return;
    }
  }
  values_.push_back({id, kind, v});
  Touch();
}

// The pointer goes into values_, so it must not be held across a Set() that may grow the vector.
const Material::Value* Material::Find(int id) const {
  id = Canon(id);
  for (const Value& x : values_)
    if (x.id == id) return &x;
  return nullptr;
}

const Material::TextureSlot* Material::FindSlot(int id) const {
  for (const TextureSlot& t : textures_)
    if (t.id == id) return &t;
  return nullptr;
}

Vector4 Material::DefaultValue(int id) const {
  if (shader_) {
    if (const ShaderProperty* p = shader_->FindProperty(Canon(id))) return p->value;
  }
  return {};
}

void Material::SetColor(std::string_view name, Color c) { SetColor(IdOf(name), c); }
void Material::SetColor(int id, Color c) { Set(id, Kind::Color, {c.r, c.g, c.b, c.a}); }
Color Material::GetColor(std::string_view name) const { return GetColor(IdOf(name)); }
Color Material::GetColor(int id) const {
  Vector4 v = GetVector(id);
  return {v.x, v.y, v.z, v.w};
}
void Material::SetFloat(std::string_view name, float f) { SetFloat(IdOf(name), f); }
void Material::SetFloat(int id, float f) { Set(id, Kind::Float, {f, 0, 0, 0}); }
// Kinds are not checked on reading: a property set as the colour {0.2, 0.4, 0.6, 1} reads as the
// float 0.2.
float Material::GetFloat(std::string_view name) const { return GetVector(IdOf(name)).x; }
void Material::SetVector(std::string_view name, Vector4 v) { SetVector(IdOf(name), v); }
void Material::SetVector(int id, Vector4 v) { Set(id, Kind::Vector, v); }
Vector4 Material::GetVector(std::string_view name) const { return GetVector(IdOf(name)); }
Vector4 Material::GetVector(int id) const {
  const Value* v = Find(id);
  return v ? v->value : DefaultValue(id);
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  SetTexture(Shader::PropertyToId(name), std::move(texture));
}
void Material::SetTexture(int id, std::shared_ptr<Texture> texture) {
  for (TextureSlot& t : textures_) {
    if (t.id == id) {
      t.texture = std::move(texture);
      t.path.clear();
      // A texture handed over directly is final, even when null: FindTexture() will not ask the
      // library for it.
      t.resolved = true;
      Touch();
      return;
    }
  }
  textures_.push_back({id, std::move(texture), {}, true});
  Touch();
}
void Material::SetTexturePath(std::string_view name, std::string path) {
  int id = Shader::PropertyToId(name);
  // Creates or resets the slot first, so the loop below is sure to find one to put the path in.
  SetTexture(id, nullptr);
  for (TextureSlot& t : textures_) {
    if (t.id == id) {
      t.path = std::move(path);
      // An empty path counts as resolved, which leaves the slot with a null texture and no library
      // lookup.
      t.resolved = t.path.empty();
    }
  }
}
Texture* Material::GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToId(name)); }
Texture* Material::GetTexture(int id) const { return FindTexture(id); }

Texture* Material::FindTexture(int id) const {
  const TextureSlot* t = FindSlot(id);
  if (!t) return nullptr;
  // Asks the library once per path. A null answer is remembered too, until the slot is set again.
  // Touch() is not called, since resolving does not change what the material describes.
  if (!t->resolved) {
    t->texture = TextureLibrary::Instance().Find(t->path);
    t->resolved = true;
  }
  return t->texture.get();
}

void Material::SetTextureOffset(std::string_view name, Vector2 offset) {
  Vector4 st = GetVector(StName(name));
  // With no stored or declared vector, start from scale 1 and offset 0, or setting one half would
  // spoil the other. Offset {0.5, 0} is then stored as {1, 1, 0.5, 0}.
  if (!HasProperty(StName(name))) st = {1, 1, 0, 0};
  SetVector(StName(name), {st.x, st.y, offset.x, offset.y});
}
void Material::SetTextureScale(std::string_view name, Vector2 scale) {
  Vector4 st = GetVector(StName(name));
  if (!HasProperty(StName(name))) st = {1, 1, 0, 0};
  SetVector(StName(name), {scale.x, scale.y, st.z, st.w});
}
Vector2 Material::GetTextureOffset(std::string_view name) const {
  Vector4 st = GetVector(StName(name));
  return {st.z, st.w};
}
Vector2 Material::GetTextureScale(std::string_view name) const {
  if (!HasProperty(StName(name))) return {1, 1};
  Vector4 st = GetVector(StName(name));
  return {st.x, st.y};
}

bool Material::HasProperty(std::string_view name) const { return HasProperty(IdOf(name)); }
bool Material::HasProperty(int id) const {
  id = Canon(id);
  return Find(id) || FindSlot(id) || (shader_ && shader_->FindProperty(id));
}

void Material::EnableKeyword(std::string_view keyword) {
  // Stops a second copy from being added, which the single erase in DisableKeyword() would leave
  // behind.
  if (IsKeywordEnabled(keyword)) return;
  keywords_.emplace_back(keyword);
  Touch();
}
void Material::DisableKeyword(std::string_view keyword) {
  auto it = std::find(keywords_.begin(), keywords_.end(), keyword);
  if (it == keywords_.end()) return;
  keywords_.erase(it);
  Touch();
}
bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

uint32_t Material::KeywordMask() const {
  if (!maskValid_) {
    mask_ = 0;
    if (shader_) {
      for (const std::string& k : keywords_) {
        int bit = shader_->KeywordBit(k);
        // A negative bit means the shader does not know the keyword, so it adds nothing. Keywords
        // at bits 0 and 2 give the mask 5.
        if (bit >= 0) mask_ |= 1u << bit;
      }
    }
    maskValid_ = true;
  }
  return mask_;
}

bool Material::FindValue(int id, Vector4& out) const {
  const Value* v = Find(id);
  if (!v) return false;
  out = v->value;
  return true;
}

namespace {
// Each step depends on the hash so far, so order counts: the same values set in another order
// usually hash differently, and SameContent() also compares by position.
uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}
// Works on raw bits and folds 16 bytes into 8, so different vectors can collide: {1, 0, 1, 0}
// gives 0, like the zero vector. Equal hashes therefore do not prove equal content.
uint64_t Bits(Vector4 v) {
  uint32_t b[4];
  std::memcpy(b, &v, sizeof b);
  return (static_cast<uint64_t>(b[0] ^ b[2]) << 32) | (b[1] ^ b[3]);
}
}  // namespace

uint64_t Material::ContentHash() const {
  // version_ starts at 1 and hashVersion_ at 0, so the first call computes the hash.
  if (hashVersion_ != version_) {
    uint64_t h = Mix(reinterpret_cast<uintptr_t>(shader_), KeywordMask());
    for (const Value& x : values_) h = Mix(Mix(h, static_cast<uint64_t>(x.id)), Bits(x.value));
    for (const TextureSlot& t : textures_) h = Mix(Mix(h, static_cast<uint64_t>(t.id)), t.path.size());
    hash_ = h;
    hashVersion_ = version_;
  }
  // Queue and state overrides change without a new version.
  uint64_t state = static_cast<uint64_t>(static_cast<uint32_t>(renderQueue_)) << 8;
  // Zero in a field means no override, which is why the stored values are shifted up. Z-write
  // takes bits 3 and 4: off gives 2 << 3 = 16, on gives 3 << 3 = 24.
  state |= (blend_ ? 1u + static_cast<unsigned>(*blend_) : 0u) | (zWrite_ ? 2u + *zWrite_ : 0u) << 3 |
           (cull_ ? 1u + static_cast<unsigned>(*cull_) : 0u) << 5;
  return Mix(hash_, state);
}

bool Material::SameContent(const Material& o) const {
  if (this == &o) return true;
  if (shader_ != o.shader_ || renderQueue_ != o.renderQueue_ || blend_ != o.blend_ || zWrite_ != o.zWrite_ ||
      cull_ != o.cull_ || values_.size() != o.values_.size() || textures_.size() != o.textures_.size() ||
      KeywordMask() != o.KeywordMask())
    return false;
  for (size_t i = 0; i < values_.size(); ++i) {
    const Value& a = values_[i];
    const Value& b = o.values_[i];
    // Compares bits, as the hash does, so 0.0 and -0.0 count as different.
    if (a.id != b.id || a.kind != b.kind || std::memcmp(&a.value, &b.value, sizeof a.value) != 0) return false;
  }
  for (size_t i = 0; i < textures_.size(); ++i)
    if (textures_[i].id != o.textures_[i].id || FindTexture(textures_[i].id) != o.FindTexture(o.textures_[i].id))
      return false;
  return true;
}

int Material::RenderQueue() const {
  if (renderQueue_ >= 0) return renderQueue_;
  return shader_ ? shader_->RenderQueue() : kGeometryQueue;
}

void Material::ClearStateOverrides() {
  blend_.reset();
  zWrite_.reset();
  cull_.reset();
  Touch();
}

RenderState Material::PassState(int pass) const {
  RenderState s;
  // A pass out of range starts from a default RenderState; the overrides below still apply.
  if (shader_ && pass >= 0 && pass < shader_->PassCount()) s = shader_->Pass(pass).state;
  if (blend_) s.blend = *blend_;
  if (zWrite_) s.zWrite = *zWrite_;
  if (cull_) s.cull = *cull_;
  return s;
}

void Material::Visit(FieldVisitor& v) {
  std::string shaderName = shader_ ? shader_->Name() : "Lit";
  std::map<std::string, Color> colors;
  std::map<std::string, float> floats;
  std::map<std::string, Vector4> vectors;
  std::map<std::string, std::string> textures;
  // When reading, the maps stay empty here and are filled by the Field() calls below.
  if (!v.IsReading()) {
    for (const Value& x : values_) {
      const std::string& n = Shader::PropertyName(x.id);
      if (x.kind == Kind::Color) colors[n] = {x.value.x, x.value.y, x.value.z, x.value.w};
      if (x.kind == Kind::Float) floats[n] = x.value.x;
      if (x.kind == Kind::Vector) vectors[n] = x.value;
    }
    for (const TextureSlot& t : textures_) {
      // A texture set directly has no path, so its name is written in its place. Slots with
      // neither are left out.
      std::string path = !t.path.empty() ? t.path : (t.texture ? t.texture->Name() : std::string());
      if (!path.empty()) textures[Shader::PropertyName(t.id)] = path;
    }
  }
  v.Field("name", name_);
  v.Field("shader", shaderName);
  v.Field("renderQueue", renderQueue_);
  v.Field("colors", colors);
  v.Field("floats", floats);
  v.Field("vectors", vectors);
  v.Field("textures", textures);
  v.Field("keywords", keywords_);
  if (!v.IsReading()) return;
  if (Shader* s = ShaderLibrary::Instance().Find(shaderName)) {
    shader_ = s;
  } else {
    // The current shader is kept after an unknown name, and the rest of the data is still applied.
    v.ReportError("shader", "unknown shader '" + shaderName + "'");
  }
  // Entries are merged into the existing values, not swapped for them. Names go in sorted order,
  // so if both "_BaseColor" and "_Color" are present, "_Color" is applied last and wins.
  for (auto& [n, c] : colors) SetColor(n, c);
  for (auto& [n, f] : floats) SetFloat(n, f);
  for (auto& [n, x] : vectors) SetVector(n, x);
  for (auto& [n, p] : textures) {
    std::string reason;
    // A failed check is only reported; the path is stored all the same.
    if (textureCheck && !textureCheck(p, &reason)) v.ReportError("textures", "'" + n + "' names " + reason);
    SetTexturePath(n, p);
  }
  // Field() writes the queue and keywords directly, past the setters, so the version must be
  // raised here.
  Touch();
}

}  // namespace engine
