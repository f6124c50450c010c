/*
 * Adds up the distance travelled each frame and places the object at that distance on a smooth
 * path. Enabling resets the distance and the end flag, so each enable is a new run from the start.
 */
#include "game/prototype/PathTest.h"

#include <string>

#include "engine/camera/SmoothPath.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/data/RefField.h"
#include "game/prototype/PrototypeLimits.h"
#include "game/prototype/PrototypeTrace.h"

void PathTest::Visit(engine::FieldVisitor& v) {
  // A fresh read must name the path; an instance's override finds it set by its template already.
  if (v.IsReading() && !path) {
    // Looks into the entry before Field reads it below, so that a missing or empty ref is reported
    // against the path field. The component text is read but not checked.
    std::string ref;
    std::string component;
    if (v.BeginObject("path")) {
      v.VisitString("ref", ref);
      v.VisitString("component", component);
      v.EndObject();
    }
    if (ref.empty()) v.ReportError("path", "a path test needs its path: an object with a SmoothPath");
  }
  v.Field("path", path);
  v.Field("speed", speed);
  prototype::CheckRange(v, "speed", speed, -prototype::kMaxSpeed, prototype::kMaxSpeed);
}

void PathTest::OnEnable() {
  distance_ = 0;
  reachedEnd_ = false;
  MoveTo(0);
  if (engine::trace::Enabled())
    engine::trace::Write("event", "PathTest.Start",
                         engine::trace::Args().Add(Object().Name()).AddRaw(prototype::Json(GetTransform().Position())));
}

void PathTest::OnFrame() {
  // The sum keeps growing past the end of the path. With length 10, speed 4 and frames of 0.5 s,
  // each frame adds 2 and the end is traced on the fifth.
  distance_ += speed * engine::Time::DeltaTime();
  MoveTo(distance_);
  const engine::SmoothPath* p = path.Get();
  // A looped path has no end to report, and a negative speed never gets to one because the
  // distance only falls.
  if (!p || reachedEnd_ || p->Looped() || distance_ < p->Length()) return;
  reachedEnd_ = true;
  if (engine::trace::Enabled())
    engine::trace::Write("event", "PathTest.End",
                         engine::trace::Args().Add(Object().Name()).Add(distance_).AddRaw(
                             prototype::Json(GetTransform().Position())));
}

void PathTest::MoveTo(float distance) {
  if (const engine::SmoothPath* p = path.Get())
    GetTransform().SetPosition(p->EvaluatePosition(distance, engine::PathUnits::Distance));
}
