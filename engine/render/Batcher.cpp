#include "engine/render/Batcher.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/render/Gl.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderProfiler.h"
#include "engine/render/RenderState.h"
#include "engine/render/Shader.h"
#include "engine/render/ShadowMap.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// A hash map for one frame's scratch work: open addressing in flat arrays, cleared in O(1) by a new
// stamp, so after the first frames it never allocates (a std::unordered_map frees its nodes on clear
// and allocates one per insert).
template <class Key, class Value, class Hash>
class ScratchMap {
 public:
  void Clear() {
    size_ = 0;
    if (++stamp_ == 0) {  // the stamps wrapped: mark every slot free once
      std::fill(stamps_.begin(), stamps_.end(), 0u);
      stamp_ = 1;
    }
  }
  size_t size() const { return size_; }
  // The value under key, inserted as `value` when absent; true when it was inserted.
  std::pair<Value*, bool> TryEmplace(const Key& key, const Value& value) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    size_t mask = slots_.size() - 1;
    for (size_t i = Slot(key, mask);; i = (i + 1) & mask) {
      if (stamps_[i] != stamp_) {
        stamps_[i] = stamp_;
        slots_[i] = {key, value};
        ++size_;
        return {&slots_[i].second, true};
      }
      if (slots_[i].first == key) return {&slots_[i].second, false};
    }
  }

 private:
  static size_t Slot(const Key& key, size_t mask) {
    // Pointers keep their low bits clear: mix before masking.
    uint64_t h = static_cast<uint64_t>(Hash()(key)) * 0x9e3779b97f4a7c15ull;
    return static_cast<size_t>(h ^ (h >> 29)) & mask;
  }
  void Grow() {
    std::vector<std::pair<Key, Value>> old;
    std::vector<uint32_t> oldStamps;
    old.swap(slots_);
    oldStamps.swap(stamps_);
    const uint32_t live = stamp_;
    slots_.resize(std::max<size_t>(64, old.size() * 2));
    stamps_.assign(slots_.size(), 0u);
    stamp_ = 1;
    size_ = 0;
    for (size_t i = 0; i < old.size(); ++i)
      if (oldStamps[i] == live) TryEmplace(old[i].first, old[i].second);
  }

  std::vector<std::pair<Key, Value>> slots_;
  std::vector<uint32_t> stamps_;
  uint32_t stamp_ = 1;
  size_t size_ = 0;
};

struct PointerHash {
  size_t operator()(const void* p) const { return std::hash<const void*>()(p); }
};
struct IdentityHash {
  size_t operator()(uint64_t v) const { return static_cast<size_t>(v ^ (v >> 32)); }
};

// Items with equal keys can go into one instanced draw. Sort puts the canonical material here, so
// separate materials with the same content give equal keys.
struct GroupKey {
  const Mesh* mesh;
  const Material* material;
  int pass;
  bool operator==(const GroupKey&) const = default;
};
struct GroupHash {
  size_t operator()(const GroupKey& k) const {
    size_t h = std::hash<const void*>()(k.mesh);
    h ^= std::hash<const void*>()(k.material) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h ^ static_cast<size_t>(k.pass);
  }
};

bool Opaque(const DrawItem& d) { return d.queue < kTransparentQueue; }

}  // namespace

Batcher::Batcher() = default;

Batcher::~Batcher() {
  // A buffer name from an earlier context means nothing in the current one and could belong to
  // another object there, so it is deleted only if the epoch still matches.
  if (instanceVbo_ && epoch_ == gl::Epoch()) glDeleteBuffers(1, &instanceVbo_);
}

size_t Batcher::Sort(std::vector<DrawItem>& items) {
  // Items are large, so the order is worked out on integer keys and indices and applied in one pass.
  // Ties break on the index, which keeps the order of a stable sort.
  struct Key {
    uint64_t high;  // queue, then (transparent) sorting order
    uint32_t depth;
    uint32_t index;
  };
  static thread_local std::vector<Key> keys;
  static thread_local std::vector<uint32_t> order;
  static thread_local std::vector<uint32_t> groupOf;
  static thread_local std::vector<uint32_t> groupStart;
  static thread_local ScratchMap<GroupKey, uint32_t, GroupHash> groups;
  static thread_local std::vector<DrawItem> sorted;
  size_t n = items.size();
  keys.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const DrawItem& d = items[i];
    // Floats as unsigned integers in the same order (-0 is folded into +0, which compare equal).
    float depth = d.depth == 0.0f ? 0.0f : d.depth;
    uint32_t bits;
    std::memcpy(&bits, &depth, sizeof bits);
    bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    uint64_t queue = static_cast<uint32_t>(d.queue) ^ 0x80000000u;
    uint64_t high = queue << 32;
    if (!Opaque(d)) {
      high |= static_cast<uint32_t>(d.sortingOrder) ^ 0x80000000u;
      bits = ~bits;  // back to front
    }
    keys[i] = {high, bits, static_cast<uint32_t>(i)};
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.index < b.index;
  });
  order.resize(n);
  for (size_t i = 0; i < n; ++i) order[i] = keys[i].index;
  // Opaque draws need no order among themselves beyond what the depth test gives, so each queue is
  // regrouped by the first (nearest) appearance of its mesh and material: batches stay front to back.
  // Materials that draw alike group as one: the first of them met stands for the others.
  // The materials standing for others, chained by content hash (each entry links to the previous
  // one of its hash).
  struct Standing {
    const Material* material;
    uint32_t next;
  };
  static constexpr uint32_t kNone = UINT32_MAX;
  static thread_local ScratchMap<const Material*, const Material*, PointerHash> canonical;
  static thread_local ScratchMap<uint64_t, uint32_t, IdentityHash> byHash;
  static thread_local std::vector<Standing> standing;
  canonical.Clear();
  byHash.Clear();
  standing.clear();
  auto Canonical = [](const Material* m) {
    auto [value, added] = canonical.TryEmplace(m, m);
    if (!added || !m) return *value;
    uint64_t h = m->ContentHash();
    auto [head, fresh] = byHash.TryEmplace(h, kNone);
    for (uint32_t e = *head; e != kNone; e = standing[e].next) {
      if (standing[e].material->SameContent(*m)) {
        *value = standing[e].material;
        return *value;
      }
    }
    standing.push_back({m, *head});
    *head = static_cast<uint32_t>(standing.size() - 1);
    return *value;
  };
  size_t i = 0;
  while (i < n && Opaque(items[order[i]])) {
    int queue = items[order[i]].queue;
    size_t j = i;
    groups.Clear();
    groupOf.clear();
    while (j < n && items[order[j]].queue == queue) {
      const DrawItem& d = items[order[j]];
      auto [group, added] = groups.TryEmplace(GroupKey{d.mesh, Canonical(d.material), d.pass}, static_cast<uint32_t>(groups.size()));
      groupOf.push_back(*group);
      ++j;
    }
    if (groups.size() > 1 && groups.size() < j - i) {
      // A counting sort by group keeps each group's items in depth order.
      groupStart.assign(groups.size() + 1, 0);
      for (uint32_t g : groupOf) ++groupStart[g + 1];
      for (size_t g = 1; g < groupStart.size(); ++g) groupStart[g] += groupStart[g - 1];
      for (size_t k = 0; k < groupOf.size(); ++k) keys[i + groupStart[groupOf[k]]++].index = order[i + k];
      for (size_t k = i; k < j; ++k) order[k] = keys[k].index;
    }
    i = j;
  }
  sorted.clear();
  sorted.reserve(n);
  for (uint32_t k : order) sorted.push_back(items[k]);
  items.swap(sorted);
  return i;
}

namespace {
// Time spent in GL calls, when the profiler asks for it.
class DriverTimer {
 public:
  explicit DriverTimer(RenderProfiler& p) : p_(p.TimesDriverCalls() ? &p : nullptr) {
    if (p_) start_ = std::chrono::steady_clock::now();
  }
  ~DriverTimer() {
    if (p_) p_->AddDriverTime(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count());
  }
  DriverTimer(const DriverTimer&) = delete;
  DriverTimer& operator=(const DriverTimer&) = delete;

 private:
  RenderProfiler* p_;
  std::chrono::steady_clock::time_point start_;
};
}  // namespace

// Makes the next Bind set everything again. Needed after other code changes GL state, because the
// shortcut in Bind trusts these fields and not GL itself.
void Batcher::Invalidate() {
  boundMaterial_ = nullptr;
  boundProgram_ = nullptr;
  boundPass_ = -1;
  boundSource_ = nullptr;
  GlStateCache::Invalidate();
}

// Replaces the contents of the instance buffer, so slices from an earlier upload can no longer be
// drawn.
void Batcher::Upload(const Matrix4x4* matrices, size_t count) {
  // The context was replaced and the old buffer went with it, so the name is dropped without a
  // delete.
  if (epoch_ != gl::Epoch()) {
    instanceVbo_ = 0;
    capacity_ = 0;
    epoch_ = gl::Epoch();
  }
  if (!instanceVbo_) glGenBuffers(1, &instanceVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  size_t bytes = count * sizeof(Matrix4x4);
  // Orphaning each upload lets the driver keep the previous draws' data in flight.
  size_t size = std::max(capacity_, std::max<size_t>(bytes, 64 * sizeof(Matrix4x4)));
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_STREAM_DRAW);
  capacity_ = size;
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), matrices);
}

ShaderProgram* Batcher::Bind(Material& material, int pass, Texture* mainTexture, RenderProfiler& profiler) {
  Shader* shader = material.GetShader();
  if (!shader) return nullptr;
  uint64_t globals = Shader::GlobalsVersion();
  if (&material == boundMaterial_ && material.Version() == boundVersion_ && pass == boundPass_ &&
      globals == boundGlobals_ && mainTexture == boundSource_ && boundProgram_) {
    return boundProgram_;
  }
  ShaderProgram* program = shader->Program(pass, material.KeywordMask());
  if (!program) return nullptr;
  static const int mainTexId = Shader::PropertyToId("_MainTex");
  if (program != boundProgram_) glUseProgram(program->id);
  bool globalsFresh = program->globalsVersion == globals;
  for (ShaderProgram::Uniform& u : program->uniforms) {
    int id = u.propertyId;
    if (u.type == GL_SAMPLER_2D_SHADOW) {
      // Depth comparisons need a depth texture even where nothing is shadowed.
      Texture* t = Shader::GlobalTexture(id);
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
      glBindTexture(GL_TEXTURE_2D, t ? t->GlTexture() : ShadowMap::Unshadowed().GlTexture());
      continue;
    }
    if (u.type == GL_SAMPLER_2D) {
      Texture* t = (mainTexture && id == mainTexId) ? mainTexture : material.FindTexture(id);
      if (!t) t = Shader::GlobalTexture(id);
      if (!t) {
        const ShaderProperty* p = shader->FindProperty(id);
        t = p && p->texture == "black" ? &Texture2D::Black() : &Texture2D::White();
      }
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
      unsigned name = t->GlTexture();
      glBindTexture(GL_TEXTURE_2D, name);
      continue;
    }
    Vector4 v;
    bool fromMaterial = material.FindValue(id, v);
    // Globals the program already holds need no upload unless a material had put its own value there.
    if (!u.declared && !fromMaterial && !u.overridden && globalsFresh) continue;
    if (u.type == GL_FLOAT_MAT4) {
      const Matrix4x4* m = Shader::GlobalMatrix(id);
      Matrix4x4 identity = Matrix4x4::Identity();
      glUniformMatrix4fv(u.location, 1, GL_FALSE, (m ? m : &identity)->Data());
      continue;
    }
    if (!u.declared) u.overridden = fromMaterial;
    if (!fromMaterial && !Shader::GlobalVector(id, v)) {
      const ShaderProperty* p = shader->FindProperty(id);
      v = p ? p->value : Vector4();
    }
    switch (u.type) {
      case GL_FLOAT: glUniform1f(u.location, v.x); break;
      case GL_FLOAT_VEC2: glUniform2f(u.location, v.x, v.y); break;
      case GL_FLOAT_VEC3: glUniform3f(u.location, v.x, v.y, v.z); break;
      case GL_FLOAT_VEC4: glUniform4f(u.location, v.x, v.y, v.z, v.w); break;
      case GL_INT:
      case GL_BOOL: glUniform1i(u.location, static_cast<int>(v.x)); break;
      default: break;
    }
  }
  program->globalsVersion = globals;
  GlStateCache::Apply(material.PassState(pass));
  ++profiler.Counters().setPasses;
  boundMaterial_ = &material;
  boundVersion_ = material.Version();
  boundGlobals_ = globals;
  boundPass_ = pass;
  boundSource_ = mainTexture;
  boundProgram_ = program;
  return program;
}

void Batcher::Submit(const Batch& b, RenderProfiler& profiler) {
  DriverTimer timer(profiler);
  if (!Bind(*b.material, b.pass, nullptr, profiler)) return;
  if (!b.mesh->Bind()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  size_t base = b.first * sizeof(Matrix4x4);
  for (unsigned c = 0; c < 4; ++c) {
    glVertexAttribPointer(Mesh::kInstanceMatrix + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(base + c * sizeof(Vector4))));
  }
  glDrawElementsInstanced(GL_TRIANGLES, b.mesh->IndexCount(), GL_UNSIGNED_INT, nullptr, b.count);
  RenderCounters& c = profiler.Counters();
  ++c.drawCalls;
  c.instances += b.count;
  c.triangles += b.mesh->IndexCount() / 3 * b.count;
}

void Batcher::Draw(const std::vector<DrawItem>& items, size_t begin, size_t end, Material* overrideMaterial,
                   int overridePass, RenderProfiler& profiler) {
  batches_.clear();
  staging_.clear();
  for (size_t i = begin; i < end; ++i) {
    const DrawItem& d = items[i];
    Material* m = overrideMaterial ? overrideMaterial : d.material;
    int pass = overrideMaterial ? overridePass : d.pass;
    if (!d.mesh || !m) continue;
    if (!batches_.empty()) {
      Batch& last = batches_.back();
      if (last.mesh == d.mesh && last.pass == pass &&
          (last.material == m || (last.material->ContentHash() == m->ContentHash() && last.material->SameContent(*m)))) {
        ++last.count;
        staging_.push_back(d.matrix);
        continue;
      }
    }
    batches_.push_back({d.mesh, m, pass, staging_.size(), 1});
    staging_.push_back(d.matrix);
  }
  if (batches_.empty()) return;
  {
    DriverTimer timer(profiler);
    Upload(staging_.data(), staging_.size());
  }
  for (const Batch& b : batches_) Submit(b, profiler);
}

void Batcher::DrawMesh(Mesh& mesh, const Matrix4x4& matrix, Material& material, int pass, RenderProfiler& profiler) {
  {
    DriverTimer timer(profiler);
    Upload(&matrix, 1);
  }
  Submit({&mesh, &material, pass, 0, 1}, profiler);
}

Mesh& Batcher::FullScreenQuad() {
  if (!quad_) {
    quad_ = std::make_unique<Mesh>("FullScreenQuad");
    quad_->SetVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    quad_->SetUvs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    quad_->SetIndices({0, 2, 1, 0, 3, 2});
  }
  return *quad_;
}

void Batcher::DrawFullScreen(Material& material, int pass, Texture* source, RenderProfiler& profiler) {
  FullScreenQuad();
  DriverTimer timer(profiler);
  // Mesh shaders used for a blit see the quad in clip space.
  static const int viewProjId = Shader::PropertyToId("_ViewProj");
  const Matrix4x4* saved = Shader::GlobalMatrix(viewProjId);
  Matrix4x4 restore = saved ? *saved : Matrix4x4::Identity();
  Shader::SetGlobalMatrix(viewProjId, Matrix4x4::Identity());
  Matrix4x4 identity = Matrix4x4::Identity();
  Upload(&identity, 1);
  if (Bind(material, pass, source, profiler)) {
    RenderState state = material.PassState(pass);
    state.cull = CullMode::Off;
    state.zTest = false;
    state.zWrite = false;
    GlStateCache::Apply(state);
    if (quad_->Bind()) {
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      for (unsigned c = 0; c < 4; ++c) {
        glVertexAttribPointer(Mesh::kInstanceMatrix + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(c * sizeof(Vector4))));
      }
      glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, 1);
      ++profiler.Counters().drawCalls;
      ++profiler.Counters().instances;
      profiler.Counters().triangles += 2;
    }
  }
  Shader::SetGlobalMatrix(viewProjId, restore);
  boundProgram_ = nullptr;  // the state was changed behind the binder's back
}

}  // namespace engine
