#include "game/combat/BossSettings.h"

#include <cmath>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/FieldVisitor.h"
#include "engine/data/JsonReader.h"

namespace {

std::string Number(float f) {
  std::string s = std::to_string(f);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

// Errors the reader itself has recorded so far (a value of the wrong kind, a non-finite number).
size_t ReaderErrors(engine::FieldVisitor& v) {
  const auto* reader = dynamic_cast<const engine::JsonReader*>(&v);
  return reader ? reader->Errors().size() : 0;
}

// A reader leaves a field untouched when the data lacks it, so the field starts as NaN: whatever
// is still not a finite number afterwards was missing, or rejected (and reported) by the reader.
void Required(engine::FieldVisitor& v, std::string_view name, float& value, float low, float high, bool lowOpen) {
  if (!v.IsReading()) {
    v.Field(name, value);
    return;
  }
  value = std::numeric_limits<float>::quiet_NaN();
  const size_t before = ReaderErrors(v);
  v.Field(name, value);
  if (!std::isfinite(value)) {
    if (ReaderErrors(v) == before) v.ReportError(name, "must be given as a finite number");
    return;
  }
  if ((lowOpen ? value <= low : value < low) || value > high)
    v.ReportError(name, "must be a number " + std::string(lowOpen ? "above " : "from ") + Number(low) + " to " + Number(high));
}

void Required(engine::FieldVisitor& v, std::string_view name, std::string& value) {
  if (!v.IsReading()) {
    v.Field(name, value);
    return;
  }
  value.clear();
  v.Field(name, value);
  if (value.empty()) v.ReportError(name, "must be given as a non-empty name");
}

}  // namespace

void BossSettings::ComputeIds() {
  using engine::Animator;
  idleId_ = Animator::StringToHash(IdleState);
  aimId_ = Animator::StringToHash(AimState);
  reflectId_ = Animator::StringToHash(ReflectState);
  horizontalId_ = Animator::StringToHash(HorizontalParameter);
  verticalId_ = Animator::StringToHash(VerticlaParameter);
}

void BossSettings::Visit(engine::FieldVisitor& v) {
  Required(v, "delayBeforeReactingToPlayer", delayBeforeReactingToPlayer, 0, kMaxSeconds, false);
  Required(v, "timeToKillPlayer", timeToKillPlayer, 0, kMaxSeconds, true);
  Required(v, "IdleState", IdleState);
  Required(v, "AimState", AimState);
  Required(v, "ReflectState", ReflectState);
  Required(v, "HorizontalParameter", HorizontalParameter);
  Required(v, "VerticlaParameter", VerticlaParameter);
  Required(v, "CrossFade", CrossFade, 0, kMaxSeconds, false);
  Required(v, "MaxHealth", MaxHealth, 0, kMaxHealth, true);
  Required(v, "FirstPhaseTime", FirstPhaseTime, 0, kMaxSeconds, true);
  Required(v, "SecondPhaseTime", SecondPhaseTime, 0, kMaxSeconds, true);
  Required(v, "ReflectedDamage", ReflectedDamage, 0, kMaxHealth, false);
  if (v.IsReading()) ComputeIds();
}
