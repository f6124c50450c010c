/*
 * Ties the game flow's classes to the names the engine knows them by, and checks at start-up that
 * the configuration leads to playable levels. CheckGameConfig follows the configuration to its
 * level list and from there to each distinct template, which BuildsCleanly builds in a temporary
 * world. Whole-level checks come from a shared list filled by AddLevelCheck, so a check must be
 * added before CheckGameConfig runs to take part. Problems are appended to the caller's error
 * list, and the boolean result says whether this run found one.
 */
#include "game/core/CoreTypes.h"

#include <unordered_set>

#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "engine/data/ObjectBuilder.h"
#include "game/core/AudioPlayer.h"
#include "game/core/ConvertLib.h"
#include "engine/ui/UiTypes.h"
#include "game/core/FloatingJoystick.h"
#include "game/core/TapManager.h"
#include "game/core/DevKeys.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/LevelContainer.h"
#include "game/core/LevelManager.h"
#include "game/core/LoadSDKScene.h"
#include "game/core/PlayerAccount.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageProgressManager.h"
#include "game/core/TestLevel.h"
#include "game/core/TextureContainer.h"

void RegisterCoreTypes() {
  // Later calls return at once, so several start-up paths may call this without registering a type
  // twice. The flag is set before the work, which also covers a call made during registration.
  static bool done = false;
  if (done) return;
  done = true;
  using engine::Component;
  using engine::TypeBuilder;
  engine::RegisterUiTypes();
  TypeBuilder<GameConfig>("GameConfig");
  TypeBuilder<LevelContainer>("LevelContainer");
  TypeBuilder<TextureContainer>("TextureContainer");
  TypeBuilder<GameManager>("GameManager").Base<Component>();
  TypeBuilder<Level>("Level").Base<Component>();
  TypeBuilder<TestLevel>("TestLevel").Base<Component>();
  TypeBuilder<Skyrail::Gameplay::LevelManager>("LevelManager").Base<Component>();
  TypeBuilder<LoadSDKScene>("LoadSDKScene").Base<Component>();
  // Expose pairs a text name with a method. The text is separate from the C++ name, so renaming
  // the method does not rename what is exposed.
  TypeBuilder<StageManager>("StageManager")
      .Base<Component>()
      .Expose("WinGame", &StageManager::WinGame)
      .Expose("FailGame", &StageManager::FailGame)
      .Expose("PauseGame", &StageManager::PauseGame)
      .Expose("UnPauseGame", &StageManager::UnPauseGame)
      .Expose("OnLevelEndUI", &StageManager::OnLevelEndUI);
  TypeBuilder<StageEventsManager>("StageEventsManager").Base<Component>();
  TypeBuilder<StageProgressManager>("StageProgressManager").Base<Component>();
  // Registered ahead of PlayerAccount, which names it as its base.
  TypeBuilder<BasePlayerAccount>("BasePlayerAccount").Base<Component>().Expose("ResetAll", &BasePlayerAccount::ResetAll);
  TypeBuilder<PlayerAccount>("PlayerAccount").Base<BasePlayerAccount>();
  TypeBuilder<AudioPlayer>("AudioPlayer").Base<Component>();
  TypeBuilder<TembroLib::ConvertLib>("ConvertLib").Base<Component>();
  TypeBuilder<DevKeys>("DevKeys").Base<Component>();
  TypeBuilder<TapManager>("TapManager").Base<Component>();
  TypeBuilder<FloatingJoystick>("FloatingJoystick").Base<engine::Joystick>();
}

namespace {
std::vector<LevelCheck>& LevelChecks() {
  // Created on first use, so AddLevelCheck also works when called from another file's static
  // initialisation.
  static std::vector<LevelCheck> checks;
  return checks;
}
}  // namespace

void AddLevelCheck(LevelCheck check) {
  // The same function added twice is kept once; otherwise it would report each of its problems
  // twice per level.
  for (LevelCheck c : LevelChecks())
    if (c == check) return;
  LevelChecks().push_back(check);
}

namespace {
// Field errors show only when a template is built: build it aside, in a world of its own, unwoken.
bool BuildsCleanly(engine::AssetDatabase& database, const engine::Template& level, std::vector<engine::DataError>& errors) {
  // Remembered because the scratch world takes part in building; the caller's world is made
  // current again at the end.
  engine::World* previous = engine::World::Current();
  bool ok = true;
  {
    engine::World scratch;
    engine::ObjectBuilder builder(scratch, database);
    builder.SetGlobalTargetsOptional(true);
    {
      // The scope covers the building alone and closes before Finish. Errors are read after
      // Finish, so that they include what it adds.
      engine::World::BuildScope scope(scratch);
      builder.BuildTemplate(level, nullptr);
    }
    builder.Finish();
    ok = builder.Errors().empty();
    errors.insert(errors.end(), builder.Errors().begin(), builder.Errors().end());
    // Whole-level checks run on a level that built without errors, and get its first top object. A
    // half-built level would give them misleading problems.
    if (ok && !builder.Tops().empty()) {
      const size_t before = errors.size();
      for (LevelCheck check : LevelChecks()) check(*builder.Tops().front(), level.File(), errors);
      // A check returns nothing, so failure shows as growth of the list: 2 errors before and 3
      // after means this level failed.
      ok = errors.size() == before;
    }
  }
  // Comes after the inner block, when the builder and the scratch world are already destroyed.
  if (previous) previous->MakeCurrent();
  return ok;
}
}  // namespace

bool CheckGameConfig(engine::AssetDatabase& database, std::string_view path, std::vector<engine::DataError>& errors) {
  const std::string file = std::string(path) + ".json";
  if (!database.Exists(file)) {
    errors.push_back({file, "", "the game configuration is missing"});
    return false;
  }
  // The list may already hold errors from the caller, so the count before loading tells whether
  // Load added its own.
  const size_t before = errors.size();
  auto* config = database.Load<GameConfig>(path, errors);
  if (!config) {
    // Load gave nothing and reported nothing, so an error is added here; a failure would otherwise
    // leave no reason behind.
    if (errors.size() == before) errors.push_back({file, "/type", "not a GameConfig"});
    return false;
  }
  LevelContainer* container = config->levelContainerAsset.Get();
  if (!container) {
    errors.push_back({file, "/levelContainerAsset", "names no level list"});
    return false;
  }
  // Problems from here on concern the level list, so they name its file instead of the
  // configuration's.
  const std::string listFile = container->AssetPath() + ".json";
  if (container->levels.empty()) {
    errors.push_back({listFile, "/levels", "the level list is empty: there is no level to play"});
    return false;
  }
  // The steps above stop at the first problem because the next one depends on them. Levels are
  // independent, so the loop goes on and one run reports all bad entries.
  bool ok = true;
  // A level listed many times is checked once: the list costs what its distinct levels cost.
  std::unordered_set<const engine::Template*> checked;
  for (size_t i = 0; i < container->levels.size(); ++i) {
    const engine::Template* level = container->levels[i].Get();
    if (!level) {
      // The index counts from 0: the third entry is reported as "/levels/2".
      errors.push_back({listFile, "/levels/" + std::to_string(i), "names no template"});
      ok = false;
    } else if (!checked.insert(level).second) {
      // For a list A, B, A the second A lands here: its errors were reported the first time, and
      // ok is already false if it failed then.
      ok = ok && level->Ok();
    } else if (!level->Ok()) {
      errors.insert(errors.end(), level->Errors().begin(), level->Errors().end());
      ok = false;
    } else if (!BuildsCleanly(database, *level, errors)) {
      ok = false;
    }
  }
  return ok;
}
