/*
 * Connects a component to the object it sits on and, through that object, to the world that runs
 * its routines and delayed calls. The component keeps only its own flags; the world's queues hold
 * the work, filed under the component. Starting work while unattached is reported as a programmer
 * error, whereas stopping or asking about it quietly does nothing.
 */
#include "engine/core/Component.h"

#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

// Unlike the calls below, this and Name need an attached component, as object_ is not tested.
Transform& Component::GetTransform() const { return object_->GetTransform(); }
const std::string& Component::Name() const { return object_->Name(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored by now. The world is told only if the component has left the New
  // state, is not destroyed and sits on an active object.
  if (!object_ || wake_ == WakeState::New || Destroyed() || !object_->ActiveInHierarchy()) return;
  World& w = object_->GetWorld();
  if (enabled) {
    w.GoLive(*this);
  } else {
    w.GoDormant(*this);
  }
}

bool Component::IsActiveAndEnabled() const { return enabled_ && object_ && object_->ActiveInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
  SKYRAIL_CHECK_OR_RETURN(Attached(), "StartRoutine on a component that is not attached to an object", {});
  return object_->GetWorld().routines_.Start(*this, std::move(routine));
}
// Nothing can run for a component that is not attached: the rest have nothing to do then.
void Component::StopRoutine(RoutineHandle handle) {
  if (object_) object_->GetWorld().routines_.Stop(handle);
}
void Component::StopAllRoutines() {
  if (object_) object_->GetWorld().routines_.StopAllOf(*this);
}
bool Component::IsRunning(RoutineHandle handle) const {
  return object_ && object_->GetWorld().routines_.IsRunning(handle);
}

void Component::Invoke(std::string name, float delay, std::function<void()> call) {
  SKYRAIL_CHECK_OR_RETURN(Attached(), "Invoke on a component that is not attached to an object");
  object_->GetWorld().invokes_.Schedule(*this, std::move(name), delay, false, 0, std::move(call));
}

void Component::InvokeRepeating(std::string name, float delay, float period, std::function<void()> call) {
  SKYRAIL_CHECK_OR_RETURN(Attached(), "InvokeRepeating on a component that is not attached to an object");
  object_->GetWorld().invokes_.Schedule(*this, std::move(name), delay, true, period, std::move(call));
}

// Looks the method up by name once, when the call is scheduled. An unregistered type or unknown
// name logs a warning and returns an empty function, which the callers take as nothing to
// schedule.
static std::function<void()> ExposedCall(Component& self, const std::string& name) {
  const TypeInfo* type = self.Type();
  const ExposedMethod* method = type ? type->FindMethod(name) : nullptr;
  if (!method) {
    LogWarning("delayed call '" + name + "' on '" + self.Name() + "': " + (type ? type->name : "an unregistered type") +
               " exposes no such method");
    return {};
  }
  Component* c = &self;
  // This holds a plain pointer to the component, so it must not run once the component is gone.
  return [c, type, method] { method->call(type->fromComponent(c), MethodArg{}); };
}

void Component::Invoke(std::string name, float delay) {
  SKYRAIL_CHECK_OR_RETURN(Attached(), "Invoke on a component that is not attached to an object");
  // The lookup only borrows the name, so it can be moved into the other overload afterwards.
  if (auto call = ExposedCall(*this, name)) Invoke(std::move(name), delay, std::move(call));
}

void Component::InvokeRepeating(std::string name, float delay, float period) {
  SKYRAIL_CHECK_OR_RETURN(Attached(), "InvokeRepeating on a component that is not attached to an object");
  if (auto call = ExposedCall(*this, name)) InvokeRepeating(std::move(name), delay, period, std::move(call));
}

void Component::CancelInvoke(std::string_view name) {
  if (object_) object_->GetWorld().invokes_.Cancel(*this, name, false);
}
void Component::CancelInvoke() {
  // Here the true flag stands for all of this component's calls and the name is left empty; the
  // named overload passes false.
  if (object_) object_->GetWorld().invokes_.Cancel(*this, {}, true);
}
bool Component::IsInvoking(std::string_view name) const {
  return object_ && object_->GetWorld().invokes_.Has(*this, name, false);
}
bool Component::IsInvoking() const { return object_ && object_->GetWorld().invokes_.Has(*this, {}, true); }

}  // namespace engine
