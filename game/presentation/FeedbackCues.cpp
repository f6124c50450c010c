/*
 * Holds the table that ties the names raised by the game to clips, shakes and effects, together
 * with the music entries and mix settings, and looks cues up in it. Each Visit passes its fields
 * to the visitor first and, when reading, then checks the values and reports bad ones under their
 * field's name. The checks only report: no value is clamped or dropped here, so Find works on the
 * table as it was read.
 */
#include "game/presentation/FeedbackCues.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/FieldVisitor.h"

namespace {
void CheckClip(engine::FieldVisitor& v, std::string_view field, const std::string& clip) {
  std::string why;
  // An empty name passes here, so a caller that requires a clip checks for that itself, as Music
  // does.
  if (!clip.empty() && !engine::AudioClip::Find(clip, &why)) v.ReportError(field, "no clip '" + clip + "': " + why);
}
}  // namespace

void FeedbackCues::Cue::Visit(engine::FieldVisitor& v) {
  v.Field("name", name);
  v.Field("subjects", subjects);
  v.Field("clips", clips);
  v.Field("volume", volume);
  v.Field("pitch", pitch);
  v.Field("pitchSpread", pitchSpread);
  v.Field("minInterval", minInterval);
  v.Field("shake", shake);
  v.Field("shakeTime", shakeTime);
  v.Field("effect", effect);
  // The checks judge values that have just been read, so they follow the fields and are skipped
  // for other visitors.
  if (!v.IsReading()) return;
  if (name.empty()) v.ReportError("name", "a cue needs the name the game raises");
  // Written as "not inside the range" so that NaN is reported too: its comparisons are false, and
  // a test for "below 0 or above 1" would let it through.
  if (!(volume >= 0 && volume <= 1)) v.ReportError("volume", "must be between 0 and 1");
  if (!(pitch >= 0.1f && pitch <= 3)) v.ReportError("pitch", "must be between 0.1 and 3");
  if (!(pitchSpread >= 0 && pitchSpread <= 0.5f)) v.ReportError("pitchSpread", "must be between 0 and 0.5");
  if (!(minInterval >= 0 && minInterval <= 10)) v.ReportError("minInterval", "must be between 0 and 10 seconds");
  if (!(shake >= 0 && shake <= 2)) v.ReportError("shake", "must be between 0 and 2 metres");
  // Unlike shake, 0 is refused here; CameraShake::Shake ignores a shake without length.
  if (!(shakeTime > 0 && shakeTime <= 3)) v.ReportError("shakeTime", "must be above 0 and at most 3 seconds");
  for (const std::string& clip : clips) CheckClip(v, "clips", clip);
}

void FeedbackCues::Music::Visit(engine::FieldVisitor& v) {
  v.Field("screen", screen);
  v.Field("clip", clip);
  v.Field("volume", volume);
  if (!v.IsReading()) return;
  // The comparison is exact, so "menu" is reported.
  if (screen != "Menu" && screen != "Level" && screen != "Results")
    v.ReportError("screen", "is Menu, Level or Results, not '" + screen + "'");
  if (!(volume >= 0 && volume <= 1)) v.ReportError("volume", "must be between 0 and 1");
  if (clip.empty()) v.ReportError("clip", "a music entry names its loop");
  CheckClip(v, "clip", clip);
}

void FeedbackCues::Visit(engine::FieldVisitor& v) {
  v.Field("cues", cues);
  v.Field("music", music);
  v.Field("masterVolume", masterVolume);
  v.Field("musicFade", musicFade);
  v.Field("slowMotionPitch", slowMotionPitch);
  v.Field("slowMotionDuck", slowMotionDuck);
  v.Field("slowMotionRamp", slowMotionRamp);
  if (!v.IsReading()) return;
  // Decibels that only turn down: 0 leaves the level as it is, -80 is a ten-thousandth of the
  // amplitude.
  if (!(masterVolume >= -80 && masterVolume <= 0)) v.ReportError("masterVolume", "must be between -80 and 0 dB");
  if (!(musicFade >= 0 && musicFade <= 10)) v.ReportError("musicFade", "must be between 0 and 10 seconds");
  if (!(slowMotionPitch >= 0.1f && slowMotionPitch <= 3)) v.ReportError("slowMotionPitch", "must be between 0.1 and 3");
  if (!(slowMotionDuck >= -80 && slowMotionDuck <= 0)) v.ReportError("slowMotionDuck", "must be between -80 and 0 dB");
  if (!(slowMotionRamp >= 0 && slowMotionRamp <= 5)) v.ReportError("slowMotionRamp", "must be between 0 and 5 seconds");
}

const FeedbackCues::Cue* FeedbackCues::Find(std::string_view name, std::string_view subject) const {
  // The first match in list order wins, and a cue without subjects fits any subject. A cue for one
  // subject must therefore stand before the general cue of the same name, or it is never reached.
  // The result points into cues, so it must not be kept across a change of the list.
  for (const Cue& cue : cues)
    if (cue.name == name &&
        (cue.subjects.empty() || std::find(cue.subjects.begin(), cue.subjects.end(), subject) != cue.subjects.end()))
      return &cue;
  return nullptr;
}
