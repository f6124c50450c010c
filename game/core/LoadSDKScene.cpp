/*
 * Marks the SDK root to survive scene loads before it starts loading MainScene, since the load
 * could otherwise destroy the root.
 */
#include "game/core/LoadSDKScene.h"

#include "engine/data/RefField.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"

void LoadSDKScene::Visit(engine::FieldVisitor& v) { v.Field("sdkRoot", sdkRoot); }

void LoadSDKScene::OnFirstFrame() {
  if (sdkRoot) engine::DontDestroyOnLoad(*sdkRoot);
  if (engine::SceneManager* scenes = engine::SceneManager::Current()) scenes->LoadSceneAsync("MainScene");
}
