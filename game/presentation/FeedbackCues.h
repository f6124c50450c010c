// What the game's cues play (config/Feedback): per cue a sound picked from a few clips with its
// volume and pitch spread, a camera shake, an effect template spawned where it happened; the music
// loop of each screen kind; and how slow motion sounds (the effects' pitch, the music's ducking).
#pragma once

#include <string>
#include <vector>

#include "engine/data/Asset.h"
#include "engine/data/RefField.h"

namespace engine {
class FieldVisitor;
}

class FeedbackCues : public engine::Asset {
 public:
  struct Cue {
    std::string name;     // the cue raised by the game ("Jump", "Destroyed")
    // Empty: any subject; else only these ("Block"). Kinds in one entry share its interval, so a
    // barrel and a box of TNT going off together sound once.
    std::vector<std::string> subjects;
    std::vector<std::string> clips;  // one at random per play; none: silent
    float volume = 1;
    float pitch = 1;
    float pitchSpread = 0;  // a play's pitch is pitch × (1 ± spread)
    float minInterval = 0;  // real seconds before the cue's sound plays again (a chain in one frame)
    float shake = 0;        // metres the camera shakes, 0: none (never on menus)
    float shakeTime = 0.3f; // real seconds
    engine::TemplateRef effect;  // spawned at the cue's place
    void Visit(engine::FieldVisitor& v);
  };
  struct Music {
    std::string screen;  // "Menu", "Level", "Results"
    std::string clip;
    float volume = 0.5f;
    void Visit(engine::FieldVisitor& v);
  };

  std::vector<Cue> cues;
  std::vector<Music> music;
  float masterVolume = 0;            // decibels on everything: headroom for moments that stack
  float musicFade = 0.8f;            // real seconds of a cross-fade between screens
  float slowMotionPitch = 0.8f;      // the effects' pitch while the game runs slowly in a level
  float slowMotionDuck = -9.0f;      // decibels on the music meanwhile
  float slowMotionRamp = 0.15f;      // real seconds into and out of the duck

  void Visit(engine::FieldVisitor& v);
  // The first cue that answers name and subject, or null.
  const Cue* Find(std::string_view name, std::string_view subject) const;
};
