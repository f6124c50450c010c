// A method bound from scene data to a control's event: {"target": {"ref": "Path", "component":
// "Type"}, "method": "Name"}. A method that takes the event's kind of value gets it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/RefField.h"

namespace engine {

struct UiAction {
  Ref<Component> target;
  std::string method;
  void Visit(FieldVisitor& v) {
    v.Field("target", target);
    v.Field("method", method);
  }
};

// Calls every action whose target is alive; an unknown method is logged, naming the control.
void InvokeActions(const std::vector<UiAction>& actions, const MethodArg& value, const Component& owner);

}  // namespace engine
