/*
 * Builds the marker row on the first frame and then uses the images list as a queue, in which the
 * front entry is the next marker to fill. Checkpoint events and a win both go through
 * FillCheckpoint, which changes the sprite and drops the entry. Checkpoints already reached are
 * replayed the same way once the row exists.
 */
#include "game/ui/UCheckpoints.h"

#include "engine/data/RefField.h"
#include "engine//core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/data/Instantiate.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"

void UCheckpoints::Visit(engine::FieldVisitor& v) {
  v.Field("checkpointFilledSprite", checkpointFilledSprite);
  v.Field("checkpointPointPrefab", checkpointPointPrefab);
  v.Field("images", images);
  v.Field("xOffset", xOffset);
}

void UCheckpoints::OnFirstFrame() {
  const ::StageProgressManager* progress = GameManager::StageProgressManager();
  SpawnCheckpointPoints((progress ? progress->CheckpointNumber() : 0) + 1);
}

void UCheckpoints::SpawnCheckpointPoints(int number) {
  // This also skips the subscriptions below, so an empty row listens to nothing.
  if (number <= 0) return;
  if (const engine::Template* prefab = checkpointPointPrefab.Get()) {
    for (int i = 0; i < number; ++i) {
      engine::SceneObject* point = engine::Instantiate(*prefab, &GetTransform());
      if (!point) break;
      // Offsets are spread evenly about zero: with 3 points and an xOffset of 90 they are -90, 0
      // and 90.
      if (auto* rect = point->GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition({-xOffset * 0.5f * static_cast<float>(number - 1) + xOffset * static_cast<float>(i), 0});
      // A point without an Image still gets an entry, so it uses up one fill and the markers after
      // it keep their turn.
      images.emplace_back(point->GetComponent<engine::Image>());
    }
  }
  engine::trace::Args markers;
  for (const auto& image : images)
    if (auto* rect = image ? image->GetRectTransform() : nullptr) markers.Add(rect->AnchoredPosition().x);
  engine::trace::Write("event", "UCheckpoints.SpawnCheckpointPoints", markers);
  if (::StageManager* stage = GameManager::StageManager())
    stage->OnLevelEndEvent.AddListener(this, &UCheckpoints::OnLevelEnd);
  if (::StageEventsManager* events = GameManager::StageEventsManager())
    events->OnCheckpointActivated.AddListener(this, &UCheckpoints::FillCheckpoint);
  // This must follow the spawning, since a fill on an empty list does nothing. With 3 markers and
  // 1 checkpoint reached, 2 entries remain.
  for (int i = 0; i < GameManager::filledCheckpointNumber; ++i) FillCheckpoint();
}

void UCheckpoints::FillCheckpoint() {
  if (images.empty()) return;
  if (engine::Image* image = images.front().Get()) image->SetSprite(checkpointFilledSprite);
  // Only the list entry goes; the marker stays on screen with its new sprite.
  images.erase(images.begin());
  engine::trace::Write("event", "UCheckpoints.FillCheckpoint", engine::trace::Args().Add(static_cast<int>(images.size())));
}

void UCheckpoints::OnLevelEnd(bool isVictory) {
  if (isVictory) FillCheckpoint();
}
