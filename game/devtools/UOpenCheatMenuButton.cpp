/*
 * Loads the developer scene on a click in debug builds. In a release build the button destroys its
 * own object when created, and a click that still arrives does nothing.
 */
#include "game/devtools/UOpenCheatMenuButton.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/platform/Application.h"

void UOpenCheatMenuButton::OnCreate() {
  if (engine::Application::IsDebugBuild()) return;
  engine::trace::Write("event", "UOpenCheatMenuButton.Removed", engine::trace::Args().Add("release build"));
  engine::Destroy(Object());
}

void UOpenCheatMenuButton::OnCheatMenuButtonClick() {
  if (!engine::Application::IsDebugBuild()) return;
  if (engine::SceneManager* scenes = engine::SceneManager::Current()) scenes->LoadScene("CheatScene");
}
