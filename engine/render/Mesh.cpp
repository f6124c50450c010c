/*
 * Keeps triangle arrays on the CPU and mirrors them into OpenGL buffers on demand. Edits to the
 * drawn arrays only set dirty_; Bind later checks the arrays against each other, uploads them and
 * clears the flag, so several edits before a draw cost one upload. epoch_ remembers which context
 * the GL names belong to, and both Bind and ReleaseGpu compare it before using them. Bounds follow
 * the positions whenever these are set or swapped in.
 */
#include "engine/render/Mesh.h"

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Gl.h"

namespace engine {

Mesh::~Mesh() { ReleaseGpu(); }

void Mesh::SetVertices(std::vector<Vector3> v) {
  positions_ = std::move(v);
  RecalculateBounds();
  dirty_ = true;
}
void Mesh::SetNormals(std::vector<Vector3> n) {
  normals_ = std::move(n);
  dirty_ = true;
}
void Mesh::SwapVertices(std::vector<Vector3>& v) {
  positions_.swap(v);
  RecalculateBounds();
  dirty_ = true;
}
void Mesh::SwapNormals(std::vector<Vector3>& n) {
  normals_.swap(n);
  dirty_ = true;
}
void Mesh::SwapUvs(std::vector<Vector2>& uv) {
  uvs_.swap(uv);
  dirty_ = true;
}
void Mesh::SwapColors(std::vector<Color32>& c) {
  colors_.swap(c);
  dirty_ = true;
}
void Mesh::SwapIndices(std::vector<uint32_t>& i) {
  indices_.swap(i);
  dirty_ = true;
}
void Mesh::SetUvs(std::vector<Vector2> uv) {
  uvs_ = std::move(uv);
  dirty_ = true;
}
void Mesh::SetColors(std::vector<Color32> c) {
  colors_ = std::move(c);
  dirty_ = true;
}
void Mesh::SetIndices(std::vector<uint32_t> i) {
  indices_ = std::move(i);
  dirty_ = true;
}

// The name, the dynamic flag and the GL names stay this mesh's own. Bounds are copied, not
// recomputed, so bounds set by hand on the source carry over.
void Mesh::CopyFrom(const Mesh& o) {
  positions_ = o.positions_;
  normals_ = o.normals_;
  uvs_ = o.uvs_;
  colors_ = o.colors_;
  indices_ = o.indices_;
  boneWeights_ = o.boneWeights_;
  bindPoses_ = o.bindPoses_;
  bounds_ = o.bounds_;
  dirty_ = true;
}

void Mesh::Clear() {
  positions_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  indices_.clear();
  boneWeights_.clear();
  bindPoses_.clear();
  bounds_ = {};
  dirty_ = true;
}

void Mesh::RecalculateBounds() {
  if (positions_.empty()) {
    bounds_ = {};
    return;
  }
  Vector3 lo = positions_[0], hi = positions_[0];
  for (const Vector3& p : positions_) {
    lo = Vector3::Min(lo, p);
    hi = Vector3::Max(hi, p);
  }
  bounds_.SetMinMax(lo, hi);
}

// Cross products are summed unnormalised, so a face counts by its area: one twice as large pulls a
// shared vertex's normal twice as hard.
void Mesh::RecalculateNormals() {
  normals_.assign(positions_.size(), Vector3::Zero());
  // An incomplete triangle at the end is skipped: 7 indices give two triangles.
  for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
    uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
    if (a >= positions_.size() || b >= positions_.size() || c >= positions_.size()) continue;
    // Clockwise front faces in a left-handed space: the cross product points out of the face.
    Vector3 n = Vector3::Cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
    normals_[a] += n;
    normals_[b] += n;
    normals_[c] += n;
  }
  for (Vector3& n : normals_) n.Normalize();
  dirty_ = true;
}

bool Mesh::IsValid() const {
  size_t n = positions_.size();
  if (n == 0 || indices_.empty()) return false;
  if (!normals_.empty() && normals_.size() != n) return false;
  if (!uvs_.empty() && uvs_.size() != n) return false;
  if (!colors_.empty() && colors_.size() != n) return false;
  return true;
}

// Names from an earlier context are only forgotten, since the same numbers may now belong to other
// objects in the new one.
void Mesh::ReleaseGpu() {
  if (vao_ && epoch_ == gl::Epoch()) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
  }
  vao_ = vbo_ = ebo_ = 0;
  vboBytes_ = eboBytes_ = 0;
}

bool Mesh::Bind() {
  if (epoch_ != gl::Epoch()) {
    vao_ = vbo_ = ebo_ = 0;  // made under a context that is gone
    vboBytes_ = eboBytes_ = 0;
    epoch_ = gl::Epoch();
    dirty_ = true;
  }
  if (!dirty_) {
    glBindVertexArray(vao_);
    return vao_ != 0;
  }
  // dirty_ stays set on failure, so the next call checks the arrays again.
  if (!IsValid()) {
    if (!positions_.empty()) LogWarning("mesh '" + name_ + "' has mismatched vertex arrays; not drawn");
    return false;
  }
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    // A matrix attribute fills four locations, here 4 to 7, and divisor 1 advances it per instance
    // instead of per vertex. The vertex array remembers this, so it is set only on creation.
    for (unsigned i = 0; i < 4; ++i) {
      glEnableVertexAttribArray(kInstanceMatrix + i);
      glVertexAttribDivisor(kInstanceMatrix + i, 1);
    }
  } else {
    glBindVertexArray(vao_);
  }
  // One buffer, attributes in consecutive blocks: simpler to stream than interleaving.
  size_t n = positions_.size();
  size_t posBytes = n * sizeof(Vector3);
  size_t nrmBytes = normals_.size() * sizeof(Vector3);
  size_t uvBytes = uvs_.size() * sizeof(Vector2);
  size_t colBytes = colors_.size() * sizeof(Color32);
  size_t total = posBytes + nrmBytes + uvBytes + colBytes;
  GLenum usage = dynamic_ ? GL_STREAM_DRAW : GL_STATIC_DRAW;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // A dynamic buffer only grows and is otherwise refilled in place: 3600 bytes of storage take a
  // 2400-byte frame without reallocating.
  if (total > vboBytes_ || !dynamic_) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total), nullptr, usage);
    vboBytes_ = total;
  }
  size_t offset = 0;
  // Appends one array at offset and points its attribute there. With 100 vertices and all four
  // arrays the blocks start at bytes 0, 1200, 2400 and 3200. An empty array switches its attribute
  // off, which also undoes the pointer left by an earlier upload.
  auto block = [&](unsigned location, const void* data, size_t bytes, GLint comps, GLenum type, bool norm) {
    if (bytes == 0) {
      glDisableVertexAttribArray(location);
      return;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, comps, type, norm ? GL_TRUE : GL_FALSE, 0,
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
    offset += bytes;
  };
  block(kPosition, positions_.data(), posBytes, 3, GL_FLOAT, false);
  block(kNormal, normals_.data(), nrmBytes, 3, GL_FLOAT, false);
  block(kUv, uvs_.data(), uvBytes, 2, GL_FLOAT, false);
  block(kColor, colors_.data(), colBytes, 4, GL_UNSIGNED_BYTE, true);

  size_t idxBytes = indices_.size() * sizeof(uint32_t);
  // The vertex array stores this binding, so it has to be bound before this line.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  if (idxBytes > eboBytes_ || !dynamic_) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idxBytes), indices_.data(), usage);
    eboBytes_ = idxBytes;
  } else {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(idxBytes), indices_.data());
  }
  dirty_ = false;
  return true;
}

}  // namespace engine
