/*
 * Carries one piece at a time, held in suitPart and suitElement, with later ones waiting in parts.
 * AddPart starts the clip matching the piece's slot; the clip's events call Place, which reports
 * the piece, and then Done, which removes it and takes the next in order of arrival. Interrupt
 * empties hand and queue together.
 */
#include "game/suits/SuitArm.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/Instantiate.h"
#include "game/suits/SuitElement.h"

namespace Skyrail::Gameplay {

namespace {
const char* ArmName(SuitArmSide arm) {
  switch (arm) {
    case SuitArmSide::Left: return "Left";
    case SuitArmSide::Right: return "Right";
    case SuitArmSide::Back: return "Back";
  }
  return "?";
}
}  // namespace

void SuitArm::AnimationPair::Visit(engine::FieldVisitor& v) {
  v.Field("animationSlot", animationSlot);
  v.Field("state", state);
}

void SuitArm::Visit(engine::FieldVisitor& v) {
  v.Field("pairs", pairs);
  v.Field("animator", animator);
  v.Field("anchor", anchor);
  v.Field("suitArm", suitArm);
}

void SuitArm::OnCreate() {
  for (auto& pair : pairs) {
    // Hashed before the copy into the map, because AddPart plays by the cached copy's id. If two
    // pairs name the same slot, the later one wins.
    pair.id = engine::Animator::StringToHash(pair.state);
    cachedPairs[pair.animationSlot] = pair;
  }
}

void SuitArm::AddPart(const engine::TemplateRef& part, SuitElement* element) {
  if (!part) return;
  // A held piece marks the arm as busy.
  if (suitPart) {
    parts.push_back({part, engine::Ref<SuitElement>(element)});
    return;
  }
  suitElement.Reset(element);
  engine::SceneObject* clone = engine::Instantiate(*part, anchor ? anchor.Get() : &GetTransform());
  if (!clone) return;
  suitPart.Reset(clone);
  auto* piece = clone->GetComponent<SuitPart>();
  auto pair = piece ? cachedPairs.find(piece->Slot()) : cachedPairs.end();
  if (engine::trace::Enabled())
    engine::trace::Write("event", "SuitArm.AddPart",
                         engine::trace::Args().Add(ArmName(suitArm)).Add(clone->Name()).Add(pair != cachedPairs.end() ? pair->second.state : ""));
  if (animator && pair != cachedPairs.end()) animator->Play(pair->second.id, -1, 0);
}

void SuitArm::Place() {
  if (!suitPart) return;
  std::string elementName = suitElement ? suitElement->Object().Name() : "";
  engine::Log("Place " + suitPart->Name() + ", element " + elementName);
  if (engine::trace::Enabled())
    engine::trace::Write("event", "SuitArm.Place", engine::trace::Args().Add(ArmName(suitArm)).Add(suitPart->Name()).Add(elementName));
  // Hidden, not destroyed: suitPart has to stay set until Done, so that pieces arriving during the
  // rest of the clip are queued.
  suitPart->SetActive(false);
  onPlace.Invoke(this, suitElement.Get());
}

void SuitArm::Done() {
  // Takes up the next queued piece as well, so the arm may already be carrying again when onDone
  // fires.
  ClearPart();
  onDone.Invoke();
}

void SuitArm::ClearPart() {
  if (suitPart) engine::Destroy(*suitPart);
  suitPart.Reset();
  suitElement.Reset();
  if (parts.empty()) return;
  // Copied out before the pop destroys the entry. With suitPart reset above, AddPart takes the
  // piece up instead of queueing it again.
  CallbackPair next = parts.front();
  parts.pop_front();
  AddPart(next.suitPart, next.suitElement.Get());
}

void SuitArm::Interrupt() {
  if (suitPart) engine::Destroy(*suitPart);
  suitPart.Reset();
  suitElement.Reset();
  // Unlike ClearPart, this throws the waiting pieces away, and onDone is not raised.
  parts.clear();
  if (animator) animator->Rebind();
}

}  // namespace Skyrail::Gameplay
