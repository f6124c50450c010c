/*
 * Reads and checks the data of a timeline and works out lengths that were left unset. The parts
 * check their own values as they are visited; the asset then looks for names shared between tracks
 * and puts the signals in time order. Problems are reported through the visitor and the values
 * stay as they were read.
 */
#include "engine/camera/TimelineAsset.h"

#include <algorithm>
#include <set>

namespace engine {

void TimelineSpan::Visit(FieldVisitor& v) {
  v.Field("start", start);
  v.Field("duration", duration);
  if (v.IsReading()) {
    // Written as a negated comparison so that a value that is not a number is reported too.
    if (!(start >= 0.0f)) v.ReportError("start", "must not be negative");
    if (!(duration > 0.0f)) v.ReportError("duration", "must be above zero");
  }
}

float TimelineClip::Length() const {
  // A set duration wins over the clip's own. A 2 s clip starting at 3 ends at 5, or at 7 when its
  // duration is set to 4. With neither a duration nor a clip the length is 0.
  if (duration > 0.0f) return duration;
  return clip ? clip->Duration() : 0.0f;
}

void TimelineClip::Visit(FieldVisitor& v) {
  v.Field("clip", clip);
  v.Field("start", start);
  v.Field("duration", duration);
  if (v.IsReading()) {
    if (!clip) v.ReportError("clip", "names no clip");
    if (!(start >= 0.0f)) v.ReportError("start", "must not be negative");
    if (!(duration >= 0.0f)) v.ReportError("duration", "must not be negative (0 plays the clip's own length)");
  }
}

void AnimationTrack::Visit(FieldVisitor& v) {
  v.Field("name", name);
  v.Field("clips", clips);
  if (v.IsReading() && name.empty()) v.ReportError("name", "a track needs a name to be bound by");
}

void ActivationTrack::Visit(FieldVisitor& v) {
  v.Field("name", name);
  v.Field("spans", spans);
  if (v.IsReading() && name.empty()) v.ReportError("name", "a track needs a name to be bound by");
}

void TimelineSignal::Visit(FieldVisitor& v) {
  v.Field("time", time);
  v.Field("method", method);
  if (v.IsReading()) {
    if (!(time >= 0.0f)) v.ReportError("time", "must not be negative");
    if (method.empty()) v.ReportError("method", "names no method");
  }
}

void SignalTrack::Visit(FieldVisitor& v) {
  v.Field("name", name);
  v.Field("signals", signals);
  if (v.IsReading() && name.empty()) v.ReportError("name", "a track needs a name to be bound by");
}

float TimelineAsset::Duration() const {
  // Worked out afresh on each call, so edits to the tracks count at once. With a clip ending at 5
  // and a signal at 6 the timeline lasts 6 s; with nothing on any track it lasts 0.
  if (duration_ > 0.0f) return duration_;
  float end = 0.0f;
  for (const AnimationTrack& t : animationTracks_)
    for (const TimelineClip& c : t.clips) end = std::max(end, c.End());
  for (const ActivationTrack& t : activationTracks_)
    for (const TimelineSpan& s : t.spans) end = std::max(end, s.End());
  for (const SignalTrack& t : signalTracks_)
    for (const TimelineSignal& s : t.signals) end = std::max(end, s.time);
  return end;
}

void TimelineAsset::SortSignals() {
  for (SignalTrack& t : signalTracks_)
    std::stable_sort(t.signals.begin(), t.signals.end(),
                     [](const TimelineSignal& a, const TimelineSignal& b) { return a.time < b.time; });
}

// Searches all three kinds of track, as a binding holds only a name and not the kind it belongs
// to.
bool TimelineAsset::HasTrack(std::string_view name) const {
  for (const AnimationTrack& t : animationTracks_)
    if (t.name == name) return true;
  for (const ActivationTrack& t : activationTracks_)
    if (t.name == name) return true;
  for (const SignalTrack& t : signalTracks_)
    if (t.name == name) return true;
  return false;
}

void TimelineAsset::Visit(FieldVisitor& v) {
  v.Field("duration", duration_);
  v.Field("animationTracks", animationTracks_);
  v.Field("activationTracks", activationTracks_);
  v.Field("signalTracks", signalTracks_);
  if (!v.IsReading()) return;
  if (!(duration_ >= 0.0f)) v.ReportError("duration", "must not be negative");
  std::set<std::string, std::less<>> names;
  auto unique = [&](const std::string& name, const char* field) {
    // One set of names serves all three kinds, so an animation track and a signal track may not
    // share one. Empty names are passed over because the track has already reported them itself.
    if (!name.empty() && !names.insert(name).second)
      v.ReportError(field, "two tracks are named '" + name + "'; bindings go by name");
  };
  for (const AnimationTrack& t : animationTracks_) unique(t.name, "animationTracks");
  for (const ActivationTrack& t : activationTracks_) unique(t.name, "activationTracks");
  for (const SignalTrack& t : signalTracks_) unique(t.name, "signalTracks");
  SortSignals();
}

}  // namespace engine
