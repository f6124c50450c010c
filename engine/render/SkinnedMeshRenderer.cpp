/*
 * Blends a shared mesh by its bones into a private world-space mesh and submits that for drawing.
 * Bones come from SetBones or from paths, which are resolved late, when the bones are first
 * needed. WorldBounds and Submit both go through Skin, which compares a stamp of the transforms
 * with the last one, so a second call in the same pose costs no blending. Whatever changes the
 * mesh, the bones or the bind poses must reset that stamp to ~0.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshLibrary.h"

namespace engine {

namespace {
// Depth first with the root itself included; of several transforms with the same name the first
// one met wins.
Transform* FindByName(Transform& root, std::string_view name) {
  if (root.Object().Name() == name) return &root;
  for (Transform* c : root.Children())
    if (Transform* t = FindByName(*c, name)) return t;
  return nullptr;
}
}  // namespace

// The mesh is shared, but the skinned copy and its stamp start fresh, so the first draw blends
// again. Paths are marked pending so that they resolve under the copy's own hierarchy.
SkinnedMeshRenderer::SkinnedMeshRenderer(const SkinnedMeshRenderer& o)
    : Renderer(o),
      mesh_(o.mesh_),
      meshName_(o.meshName_),
      bones_(o.bones_),
      rootBone_(o.rootBone_),
      bonePaths_(o.bonePaths_),
      rootBonePath_(o.rootBonePath_),
      pathsPending_(!o.bonePaths_.empty() || !o.rootBonePath_.empty()),
      capturedBindPoses_(o.capturedBindPoses_) {
  skinned_.MarkDynamic();
}

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  meshName_ = mesh_ ? mesh_->Name() : std::string();
  skinnedStamp_ = ~0ull;
}

void SkinnedMeshRenderer::SetMeshName(std::string_view name) {
  SetSharedMesh(MeshLibrary::Instance().Find(name));
  // SetSharedMesh has just set the name from the mesh found, or emptied it; the requested name is
  // kept even when nothing was found.
  meshName_ = std::string(name);
  if (!mesh_) LogWarning("SkinnedMeshRenderer on '" + Object().Name() + "': no mesh named '" + meshName_ + "'");
}

std::vector<Transform*> SkinnedMeshRenderer::Bones() const {
  std::vector<Transform*> out;
  for (const auto& b : bones_) out.push_back(b.Get());
  return out;
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
  bones_.clear();
  for (Transform* t : bones) bones_.emplace_back(t);
  // Bones given directly win: paths still pending would otherwise replace them at the next Skin.
  pathsPending_ = false;
  skinnedStamp_ = ~0ull;
}

void SkinnedMeshRenderer::RebindTo(Transform& root) {
  // Pending paths go first, or resolving them later would undo the rebinding.
  ResolvePaths();
  rootBone_.Reset(&root);
  for (auto& b : bones_) {
    if (!b) continue;
    if (Transform* t = FindByName(root, b->Object().Name())) b.Reset(t);
  }
  skinnedStamp_ = ~0ull;
}

void SkinnedMeshRenderer::CaptureBindPoses() {
  ResolvePaths();
  Matrix4x4 self = GetTransform().LocalToWorldMatrix();
  capturedBindPoses_.clear();
  // Takes a vertex from this renderer's space to the bone's. A missing bone still gets an entry,
  // so that index i means the same bone in both lists.
  for (const auto& b : bones_) capturedBindPoses_.push_back(b ? b->WorldToLocalMatrix() * self : Matrix4x4::Identity());
  skinnedStamp_ = ~0ull;
}

void SkinnedMeshRenderer::ResolvePaths() {
  if (!pathsPending_) return;
  // Cleared before the search, so a path that finds nothing warns once and not at each draw.
  pathsPending_ = false;
  Transform& top = GetTransform().Root();
  auto find = [&](const std::string& path) -> Transform* {
    if (path.empty()) return nullptr;
    Transform* t = top.Find(path);
    if (!t) LogWarning("SkinnedMeshRenderer on '" + Object().Name() + "': no bone at '" + path + "'");
    return t;
  };
  if (!rootBonePath_.empty()) rootBone_.Reset(find(rootBonePath_));
  if (!bonePaths_.empty()) {
    bones_.clear();
    // A path not found leaves an empty slot; dropping it would shift the bone indices stored in
    // the mesh's weights.
    for (const std::string& p : bonePaths_) bones_.emplace_back(find(p));
  }
}

bool SkinnedMeshRenderer::Skin() const {
  if (!mesh_ || mesh_->Vertices().empty()) return false;
  const_cast<SkinnedMeshRenderer*>(this)->ResolvePaths();
  // Skin again only when a bone or this object moved.
  uint64_t stamp = GetTransform().WorldStamp() * 31 + reinterpret_cast<uintptr_t>(mesh_.get());
  // Multiplying before each addition makes the order of the bones count, and the + 1 tells a bone
  // with stamp 0 from a missing one.
  for (const auto& b : bones_) stamp = stamp * 1099511628211ull + (b ? b->WorldStamp() + 1 : 0);
  if (rootBone_) stamp = stamp * 1099511628211ull + rootBone_->WorldStamp();
  if (stamp == skinnedStamp_) return true;

  // The mesh's own bind poses are used only if they cover every bone; otherwise captured ones
  // serve for all.
  bool meshBinds = !mesh_->BindPoses().empty() && mesh_->BindPoses().size() >= bones_.size();
  if (!meshBinds && capturedBindPoses_.size() < bones_.size()) {
    const_cast<SkinnedMeshRenderer*>(this)->CaptureBindPoses();
  }
  const std::vector<Matrix4x4>& bind = meshBinds ? mesh_->BindPoses() : capturedBindPoses_;
  Matrix4x4 self = GetTransform().LocalToWorldMatrix();
  // At least one entry, because a mesh without weights reads palette_[0] even when there are no
  // bones.
  palette_.resize(std::max<size_t>(1, bones_.size()));
  if (bones_.empty()) palette_[0] = self;
  for (size_t i = 0; i < bones_.size(); ++i)
    palette_[i] = bones_[i] ? bones_[i]->LocalToWorldMatrix() * bind[i] : self;

  const auto& src = mesh_->Vertices();
  const auto& srcN = mesh_->Normals();
  const auto& weights = mesh_->BoneWeights();
  bool weighted = weights.size() == src.size();
  // The mesh hands its previous arrays back below: no allocation once the sizes settle.
  std::vector<Vector3>& pos = scratchPositions_;
  std::vector<Vector3>& nrm = scratchNormals_;
  pos.resize(src.size());
  nrm.resize(srcN.size());
  for (size_t v = 0; v < src.size(); ++v) {
    Matrix4x4 m;
    if (!weighted) {
      m = palette_[0];
    } else {
      const BoneWeight& w = weights[v];
      for (int k = 0; k < 4; ++k) {
        if (w.weight[k] == 0) continue;
        size_t bi = static_cast<size_t>(w.boneIndex[k]);
        const Matrix4x4& b = bi < palette_.size() ? palette_[bi] : self;
        // With weights 0.75 and 0.25 each element becomes 0.75 of the first bone's plus 0.25 of
        // the second's.
        for (int e = 0; e < 16; ++e) m.m[e] += b.m[e] * w.weight[k];
      }
    }
    pos[v] = m.MultiplyPoint3x4(src[v]);
    // Blended or scaled matrices change a normal's length, hence the normalising.
    if (v < srcN.size()) nrm[v] = m.MultiplyVector(srcN[v]).Normalized();
  }
  if (skinned_.Indices().size() != mesh_->Indices().size() || skinned_.Uvs().size() != mesh_->Uvs().size() ||
      skinned_.Colors().size() != mesh_->Colors().size()) {
    skinned_.SetIndices(mesh_->Indices());
    skinned_.SetUvs(mesh_->Uvs());
    skinned_.SetColors(mesh_->Colors());
  }
  skinned_.SwapVertices(pos);
  skinned_.SwapNormals(nrm);
  skinned_.MarkDynamic();
  skinnedStamp_ = stamp;
  return true;
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
  if (!Skin()) return Renderer::WorldBounds();
  // The vertices are already in world space, so the local bounds are the world bounds; Submit
  // passes the identity matrix for the same reason.
  return skinned_.LocalBounds();
}

void SkinnedMeshRenderer::Submit(DrawList& list, const Camera&) {
  if (!Skin()) return;
  for (auto& material : materials_)
    if (material) list.Add(skinned_, *material, Matrix4x4::Identity());
}

void SkinnedMeshRenderer::Visit(FieldVisitor& v) {
  std::string name = meshName_;
  v.Field("mesh", name);
  v.Field("rootBone", rootBonePath_);
  v.Field("bones", bonePaths_);
  if (v.IsReading()) {
    if (name != meshName_) {
      SetSharedMesh(MeshLibrary::Instance().Find(name));
      meshName_ = name;
      if (!mesh_ && !name.empty()) v.ReportError("mesh", "no mesh named '" + name + "'");
    }
    // Only noted here; the paths are looked up at first use.
    pathsPending_ = !bonePaths_.empty() || !rootBonePath_.empty();
  }
  Renderer::Visit(v);
}

}  // namespace engine
