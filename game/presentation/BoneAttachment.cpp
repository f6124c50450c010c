/*
 * Reparents its object to the configured bone on creation; with no bone it stays put.
 */
#include "game/presentation/BoneAttachment.h"

#include "engine/core/Transform.h"
#include "engine/data/RefField.h"

void BoneAttachment::Visit(engine::FieldVisitor& v) { v.Field("bone", bone); }

void BoneAttachment::OnCreate() {
  if (engine::Transform* b = bone.Get()) GetTransform().SetParent(b, false);
}
