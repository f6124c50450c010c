/*
 * Reduces a colour to one weighted grey value and logs it, at creation and again on each SetColor
 * call.
 */
#include "game/devtools/DebugColor.h"

#include <charconv>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"

float DebugColor::Grayscale(const engine::Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

std::string DebugColor::Message(const engine::Color& c) {
  char buffer[32];
  // to_chars writes no terminating zero, so the returned end pointer bounds the string.
  auto end = std::to_chars(buffer, buffer + sizeof buffer, Grayscale(c)).ptr;
  return "Grayscale " + std::string(buffer, end);
}

void DebugColor::SetColor(const engine::Color& c) {
  color = c;
  engine::Log(Message(color));
}

void DebugColor::Visit(engine::FieldVisitor& v) { v.Field("color", color); }

// The colour the data gave it is the edit this build sees.
void DebugColor::OnCreate() { engine::Log(Message(color)); }
