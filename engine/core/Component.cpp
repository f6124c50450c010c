#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return object_->GetTransform(); }
const std::string& Component::Name() const { return object_->Name(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!object_ || !created_ || destroyPending_ || !object_->ActiveInHierarchy()) return;
  World& w = object_->GetWorld();
  if (enabled) {
    w.GoLive(*this);
  } else {
    w.GoDormant(*this);
  }
}

bool Component::IsActiveAndEnabled() const { return enabled_ && object_ && object_->ActiveInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) { return object_->GetWorld().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { object_->GetWorld().StopRoutine(handle); }
void Component::StopAllRoutines() { object_->GetWorld().StopRoutinesOf(*this); }
bool Component::IsRunning(RoutineHandle handle) const { return object_->GetWorld().IsRunning(handle); }

void Component::Invoke(std::string name, float delay, std::function<void()> call) {
  object_->GetWorld().ScheduleInvoke(*this, std::move(name), delay, -1, std::move(call));
}

void Component::InvokeRepeating(std::string name, float delay, float period, std::function<void()> call) {
  if (period <= 0) {
    LogError("InvokeRepeating '" + name + "' on '" + Name() + "': the period must be above zero");
    return;
  }
  object_->GetWorld().ScheduleInvoke(*this, std::move(name), delay, period, std::move(call));
}

static std::function<void()> ExposedCall(Component& self, const std::string& name) {
  const TypeInfo* type = self.Type();
  const ExposedMethod* method = type ? type->FindMethod(name) : nullptr;
  if (!method) {
    LogWarning("delayed call '" + name + "' on '" + self.Name() + "': " + (type ? type->name : "an unregistered type") +
               " exposes no such method");
    return {};
  }
  Component* c = &self;
  return [c, type, method] { method->call(type->fromComponent(c), MethodArg{}); };
}

void Component::Invoke(std::string name, float delay) {
  if (auto call = ExposedCall(*this, name)) Invoke(std::move(name), delay, std::move(call));
}

void Component::InvokeRepeating(std::string name, float delay, float period) {
  if (auto call = ExposedCall(*this, name)) InvokeRepeating(std::move(name), delay, period, std::move(call));
}

void Component::CancelInvoke(std::string_view name) { object_->GetWorld().CancelInvokes(*this, name, false); }
void Component::CancelInvoke() { object_->GetWorld().CancelInvokes(*this, {}, true); }
bool Component::IsInvoking(std::string_view name) const { return object_->GetWorld().HasInvoke(*this, name, false); }
bool Component::IsInvoking() const { return object_->GetWorld().HasInvoke(*this, {}, true); }

}  // namespace engine
