/*
 * Registers the developer components with the engine's type system under the names that data uses
 * for them. Each entry gives the base type and, where controls call into the component, the
 * methods exposed by name.
 */
#include "game/devtools/DevtoolsTypes.h"

#include "engine/core/TypeBuilder.h"
#include "game/devtools/DebugColor.h"
#include "game/devtools/DebugSerializer.h"
#include "game/devtools/LogManager.h"
#include "game/devtools/UCheatMenu.h"
#include "game/devtools/UDarkModeToggle.h"
#include "game/devtools/UOpenCheatMenuButton.h"

void RegisterDevtoolsTypes() {
  // Makes repeated calls harmless: only the first one registers the types.
  static bool done = false;
  if (done) return;
  done = true;
  using engine::TypeBuilder;
  TypeBuilder<LogManager>("LogManager").Base<engine::Component>();
  // The strings are what data refers to, so renaming a method in C++ must leave its exposed name
  // alone.
  TypeBuilder<DebugSerializer>("DebugSerializer")
      .Base<engine::Component>()
      .Expose("Save", &DebugSerializer::Save)
      .Expose("Load", &DebugSerializer::Load);
  TypeBuilder<DebugColor>("DebugColor").Base<engine::Component>();
  // Registered ahead of UCheatMenu, which names it as its base.
  TypeBuilder<UBaseCheatMenu>("UBaseCheatMenu").Base<engine::Component>();
  TypeBuilder<UCheatMenu>("UCheatMenu")
      .Base<UBaseCheatMenu>()
      .Expose("OnResetAllButtonClick", &UCheatMenu::OnResetAllButtonClick)
      .Expose("OnStartButtonClick", &UCheatMenu::OnStartButtonClick)
      .Expose("OnSendLogButtonClick", &UCheatMenu::OnSendLogButtonClick);
  TypeBuilder<UDarkModeToggle>("UDarkModeToggle")
      .Base<engine::Component>()
      .Expose("OnDarkModeToggle", &UDarkModeToggle::OnDarkModeToggle);
  TypeBuilder<UOpenCheatMenuButton>("UOpenCheatMenuButton")
      .Base<engine::Component>()
      .Expose("OnCheatMenuButtonClick", &UOpenCheatMenuButton::OnCheatMenuButtonClick);
}
