/*
 * Runs the actions bound to a control's event, finding each method by name through the registered
 * type of its target.
 */
#include "engine/ui/UiAction.h"

#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

void InvokeActions(const std::vector<UiAction>& actions, const MethodArg& value, const Component& owner) {
  // Copied: a call may rebuild the list (a control rebound from code).
  std::vector<UiAction> copy = actions;
  for (const UiAction& a : copy) {
    Component* target = a.target.Get();
    if (!target) continue;
    // typeid of the dereferenced pointer gives the component's dynamic type, not Component.
    const TypeInfo* type = TypeRegistry::Instance().Find(typeid(*target));
    const ExposedMethod* method = type ? type->FindMethod(a.method) : nullptr;
    if (!method) {
      LogError(owner.Object().Name() + ": no method '" + a.method + "' on " + (type ? type->name : "its target"));
      continue;
    }
    // A method whose argument kind differs from the event's is still called, with a default
    // MethodArg.
    method->call(type->fromComponent(target), method->argKind == value.index() ? value : MethodArg{});
  }
}

}  // namespace engine
