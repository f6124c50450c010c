#include "engine/render/Batcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/render/Gl.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderProfiler.h"
#include "engine/render/RenderState.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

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
  if (instanceVbo_ && epoch_ == gl::Epoch()) glDeleteBuffers(1, &instanceVbo_);
}

size_t Batcher::Sort(std::vector<DrawItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (Opaque(a)) return a.depth < b.depth;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.depth > b.depth;
  });
  // Opaque draws need no order among themselves beyond what the depth test gives, so each queue is
  // regrouped by the first (nearest) appearance of its mesh and material: batches stay front to back.
  static thread_local std::unordered_map<GroupKey, int, GroupHash> groups;
  static thread_local std::vector<std::pair<int, DrawItem>> keyed;
  size_t i = 0;
  while (i < items.size() && Opaque(items[i])) {
    size_t j = i;
    groups.clear();
    keyed.clear();
    while (j < items.size() && items[j].queue == items[i].queue) {
      auto [it, added] = groups.try_emplace(GroupKey{items[j].mesh, items[j].material, items[j].pass},
                                            static_cast<int>(groups.size()));
      keyed.emplace_back(it->second, items[j]);
      ++j;
    }
    if (groups.size() > 1 && groups.size() < j - i) {
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (size_t k = 0; k < keyed.size(); ++k) items[i + k] = keyed[k].second;
    }
    i = j;
  }
  return i;
}

void Batcher::Invalidate() {
  boundMaterial_ = nullptr;
  boundProgram_ = nullptr;
  boundPass_ = -1;
  boundSource_ = nullptr;
  GlStateCache::Invalidate();
}

void Batcher::Upload(const Matrix4x4* matrices, size_t count) {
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
      if (last.mesh == d.mesh && last.material == m && last.pass == pass) {
        ++last.count;
        staging_.push_back(d.matrix);
        continue;
      }
    }
    batches_.push_back({d.mesh, m, pass, staging_.size(), 1});
    staging_.push_back(d.matrix);
  }
  if (batches_.empty()) return;
  Upload(staging_.data(), staging_.size());
  for (const Batch& b : batches_) Submit(b, profiler);
}

void Batcher::DrawMesh(Mesh& mesh, const Matrix4x4& matrix, Material& material, int pass, RenderProfiler& profiler) {
  Upload(&matrix, 1);
  Submit({&mesh, &material, pass, 0, 1}, profiler);
}

void Batcher::DrawFullScreen(Material& material, int pass, Texture* source, RenderProfiler& profiler) {
  if (!quad_) {
    quad_ = std::make_unique<Mesh>("FullScreenQuad");
    quad_->SetVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    quad_->SetUvs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    quad_->SetIndices({0, 2, 1, 0, 3, 2});
  }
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
