// A box collider: center and size in the object's space, scaled with the object.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  const Vector3& Center() const { return center_; }
  void SetCenter(const Vector3& center);
  const Vector3& Size() const { return size_; }
  void SetSize(const Vector3& size);

  ColliderShape Shape() const override;
  void Visit(FieldVisitor& v) override;

 private:
  Vector3 center_;
  Vector3 size_{1, 1, 1};
};

}  // namespace engine
