/*
 * Passes cues from game code to whoever listens, through one event shared by the whole program.
 */
#include "game/core/GameCues.h"

engine::Event<const GameCue&>& GameCues::OnCue() {
  // Never destroyed: listeners bound to components that go at exit still find it.
  static engine::Event<const GameCue&>& event = *new engine::Event<const GameCue&>();
  return event;
}

void GameCues::Raise(std::string_view name, std::string_view subject) {
  // With no listener there is nothing to build or send.
  if (OnCue().ListenerCount() == 0) return;
  // The cue is local and its names view the caller's text, so a listener that keeps them must copy
  // them.
  GameCue cue;
  cue.name = name;
  cue.subject = subject;
  OnCue().Invoke(cue);
}

void GameCues::Raise(std::string_view name, std::string_view subject, const engine::Vector3& at,
                     engine::SceneObject* object) {
  if (OnCue().ListenerCount() == 0) return;
  GameCue cue;
  cue.name = name;
  cue.subject = subject;
  cue.position = at;
  // Tells a cue at the origin from one without a place.
  cue.hasPosition = true;
  cue.object = object;
  OnCue().Invoke(cue);
}
