/*
 * Stores only local poses and derives world values by walking the parent links on demand, so
 * moving an ancestor leaves nothing to refresh below it. World setters convert into the parent's
 * space and store the local result. Each pose change takes a new number from one shared counter,
 * which lets WorldStamp reveal a change anywhere up the chain. Hierarchy edits keep parent_ in
 * step with the parent's child list or the scene's root list, and SetParent then has the world
 * update scene and active state.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Shared by all transforms so that stamps of different objects can be compared; with separate
// counts, a rarely moved ancestor's change could hide behind a child's higher number.
uint64_t globalStamp = 0;
}

void Transform::Touch() { stamp_ = ++globalStamp; }

// Takes the highest stamp up the chain: a child stamped 7 under a parent moved at 9 gives 9.
uint64_t Transform::WorldStamp() const {
  uint64_t s = stamp_;
  for (const Transform* p = parent_; p; p = p->parent_) s = std::max(s, p->stamp_);
  return s;
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(const Quaternion& r) {
  // Rotate feeds products of rotations back in here; normalizing keeps rounding errors from
  // building up.
  localRotation_ = r.Normalized();
  Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  Touch();
  object_->GetWorld().Changed();  // the interface's rectangles scale with it
}
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& r) {
  localPosition_ = p;
  localRotation_ = r.Normalized();
  Touch();
}

Matrix4x4 Transform::LocalMatrix() const { return Matrix4x4::TRS(localPosition_, localRotation_, localScale_); }

Matrix4x4 Transform::LocalToWorldMatrix() const {
  Matrix4x4 m = LocalMatrix();
  // Each ancestor multiplies from the left, so the local matrix applies first and the root's last.
  for (const Transform* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
  return m;
}
Matrix4x4 Transform::WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

Vector3 Transform::Position() const {
  if (!parent_) return localPosition_;
  // The local position is already in the parent's space; going through this transform's own
  // TransformPoint would apply its rotation and scale as well.
  return parent_->TransformPoint(localPosition_);
}

Quaternion Transform::Rotation() const {
  Quaternion q = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

// Multiplies axis by axis and ignores the rotations between levels, so it is only approximate when
// a rotated child sits under an unevenly scaled parent.
Vector3 Transform::LossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  Vector3 r = p;
  // Scale, then rotate, then move, from this transform outwards. Without rotation, the origin of a
  // child at x = 1 under a parent at x = 10 with scale 2 goes to 1, then to 10 + 2 * 1 = 12.
  for (const Transform* t = this; t; t = t->parent_)
    r = t->localPosition_ + t->localRotation_ * Vector3::Scale(r, t->localScale_);
  return r;
}

// Leaves out the positions: a vector is an offset, so it is scaled and turned but not moved.
Vector3 Transform::TransformVector(const Vector3& v) const {
  Vector3 r = v;
  for (const Transform* t = this; t; t = t->parent_) r = t->localRotation_ * Vector3::Scale(r, t->localScale_);
  return r;
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return WorldToLocalMatrix().MultiplyPoint(p); }

void Transform::SetPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Touch();
}

void Transform::SetRotation(const Quaternion& r) {
  localRotation_ = (parent_ ? parent_->Rotation().Inverse() * r : r).Normalized();
  Touch();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
  SetPosition(p);
  SetRotation(r);
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  // A local delta is turned but not scaled, so its length is in world units.
  SetPosition(Position() + (worldSpace ? delta : Rotation() * delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
  Quaternion q = Quaternion::Euler(eulerDegrees);
  if (worldSpace) {
    // Multiplying on the left turns about the world axes, on the right about the object's own.
    SetRotation(q * Rotation());
  } else {
    SetLocalRotation(localRotation_ * q);
  }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  // Turns the offset from the point: half a turn about Y around the origin takes (1, 0, 0) to (-1,
  // 0, 0). The rotation then gets the same turn.
  SetPosition(point + q * (Position() - point));
  SetRotation(q * Rotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
  Vector3 dir = worldPoint - Position();
  // The limit is on the squared distance, so it stands for 1e-5 units.
  if (dir.SqrMagnitude() < 1e-10f) return;  // looking at itself: keep the rotation
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::SiblingIndex() const {
  const std::vector<Transform*>* list = nullptr;
  if (parent_) {
    list = &parent_->children_;
  } else if (Scene* s = object_->GetScene()) {
    // A root has no parent list, so its index is its place among the scene's roots.
    int i = 0;
    for (SceneObject* o : s->roots_) {
      if (&o->GetTransform() == this) return i;
      ++i;
    }
    return 0;
  }
  if (!list) return 0;
  auto it = std::find(list->begin(), list->end(), this);
  return static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
  auto move = [index](auto& list, auto* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    // Removed first, so the index counts the list without the item. In A, B, C, moving A to 1
    // gives B, A, C; moving it to 5 is clamped to 2 and gives B, C, A.
    list.erase(it);
    size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
  };
  if (parent_) {
    move(parent_->children_, this);
  } else if (Scene* s = object_->GetScene()) {
    move(s->roots_, object_);
  }
  object_->GetWorld().Changed();  // the interface draws and hit-tests in sibling order
}

void Transform::SetAsLastSibling() {
  // Both values lie past the last valid place and rely on the clamp in SetSiblingIndex.
  SetSiblingIndex(parent_ ? parent_->ChildCount() : 1 << 30);
}

// True for the transform itself too, which is how SetParent refuses to make an object its own
// parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Skips empty parts, so "/Arm//Hand/" finds the same as "Arm/Hand", and an empty path returns
    // this transform.
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : t->children_) {
      // The first live child of that name is taken for good: if a second "Arm" holds the "Hand",
      // the result is null.
      if (c->object_->Name() == part && !c->object_->Destroyed()) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  // A hierarchy whose lifecycle is ending is torn down from a snapshot: nothing joins or leaves it.
  for (const SceneObject* o : {object_, parent ? parent->object_ : nullptr}) {
    if (o && o->Life() >= LifeState::Ending) {
      LogWarning("SetParent of '" + object_->Name() + "': the lifecycle of '" + o->Name() + "' has ended");
      return;
    }
  }
  // Read before parent_ changes, since the getters walk the parent links.
  Vector3 worldPos;
  Quaternion worldRot;
  Vector3 worldScale;
  if (keepWorld) {
    worldPos = Position();
    worldRot = Rotation();
    worldScale = LossyScale();
  }
  World& world = object_->GetWorld();
  if (parent_) {
    std::erase(parent_->children_, this);
  } else if (object_->GetScene()) {
    world.RemoveRoot(*object_);
  }
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
    world.SetSceneRecursive(*object_, parent->object_->GetScene());
  } else {
    // A detached object stays in its scene; one without a scene joins the active one.
    Scene* scene = object_->GetScene() ? object_->GetScene() : &world.ActiveScene();
    world.SetSceneRecursive(*object_, scene);
    scene->roots_.push_back(object_);
  }
  if (keepWorld) {
    localPosition_ = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = (parent ? parent->Rotation().Inverse() * worldRot : worldRot).Normalized();
    if (parent) {
      Vector3 ps = parent->LossyScale();
      // World scale 6 under a parent scale of 2 gives 3. On an axis where the parent's scale is 0,
      // the world value is kept to avoid dividing by zero.
      auto div = [](float a, float b) { return b == 0 ? a : a / b; };
      localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    } else {
      localScale_ = worldScale;
    }
  }
  // Needed even when the local pose stayed, because the world pose now comes from other ancestors.
  Touch();
  // A root has no parent to switch it off, hence true.
  world.RefreshActive(*object_, parent ? parent->object_->ActiveInHierarchy() : true);
}

}  // namespace engine
