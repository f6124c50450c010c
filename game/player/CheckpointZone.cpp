/*
 * A zone counts itself in the stage's progress when created, then answers the hero's entry in one
 * of two ways chosen by canBeActivated. Armed, it saves the restart position, resets the loss
 * count and disarms itself; otherwise it only switches to the saved look. A later entry therefore
 * takes the second way and saves nothing again.
 */
#include "game/player/CheckpointZone.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/RefField.h"
#include "engine/physics/Collider.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageProgressManager.h"

namespace {
// An empty reference is skipped, so a zone may leave out any of its look objects.
void SetActive(engine::Ref<engine::SceneObject>& object, bool on) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(on);
}
}  // namespace

void CheckpointZone::Visit(engine::FieldVisitor& v) {
  v.Field("canBeActivated", canBeActivated);
  v.Field("defaultObj", defaultObj);
  v.Field("savedObj", savedObj);
  v.Field("particleObj", particleObj);
}

void CheckpointZone::OnCreate() {
  if (::StageProgressManager* progress = GameManager::StageProgressManager()) progress->AddCheckpoint();
  Invoke("CanBeActivated", 0.2f);
}

void CheckpointZone::OnTriggerEnter(engine::Collider& other) {
  if (!other.Object().CompareTag("Player")) return;
  if (canBeActivated)
    ActivateCheckpoint(other.GetTransform());
  else
    InitSavedCheckpoint();
}

void CheckpointZone::InitSavedCheckpoint() {
  SetActive(defaultObj, false);
  SetActive(savedObj, true);
  // Stops a timer that is still pending, so the zone cannot arm itself after the hero has
  // restarted inside it.
  CancelInvoke("CanBeActivated");
}

void CheckpointZone::ActivateCheckpoint(engine::Transform& playerTransform) {
  // Raised before the values below change, so listeners still see the previous position and
  // counts.
  if (::StageEventsManager* events = GameManager::StageEventsManager()) events->OnCheckpointActivated.Invoke();
  GameManager::checkpointSavedPos = playerTransform.Position();
  GameManager::currentLose = 0;
  ++GameManager::filledCheckpointNumber;
  canBeActivated = false;
  SetActive(defaultObj, false);
  SetActive(savedObj, true);
  SetActive(particleObj, true);
}
