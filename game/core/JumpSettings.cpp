/*
 * Builds the JSON object that describes a jump record in a trace; the path is written by name, and
 * a record without a path gets an empty one.
 */
#include "game/core/JumpSettings.h"

#include "engine/core/Trace.h"

std::string JumpSettings::TraceJson() const {
  std::string json = "{\"speedOnPath\":" + engine::trace::Args().Add(speedOnPath).Json();
  json += std::string(",\"jumpWithoutTap\":") + (jumpWithoutTap ? "true" : "false");
  json += std::string(",\"isFinishSpline\":") + (isFinishSpline ? "true" : "false");
  json += std::string(",\"isBossSpline\":") + (isBossSpline ? "true" : "false");
  json += ",\"path\":" + engine::trace::JsonString(path ? path->Name() : "");
  return json + "}";
}
