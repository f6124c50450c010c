/*
 * Bodies of the shared helpers that need full engine types; the templates stay in the header.
 * Delayed actions and tweens become routines of the component passed in, and the caller gets the
 * handle back at once while the action runs later or over many frames. The other helpers finish
 * their work before they return. Overloads for other argument types convert and forward to a
 * single implementation, so a change of behaviour belongs there.
 */
#include "game/core/Extensions.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Instantiate.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

std::string OneDecimal(float value, const char* suffix) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f%s", static_cast<double>(value), suffix);
  return text;
}

// The parameters are taken by value on purpose: the coroutine keeps its own copies, which must
// outlive the call that started it. A reference to a caller's local would dangle after the first
// wait.
engine::Routine TweenRoutine(float time, float start, float end, std::function<void(float)> action, float delay) {
  if (delay > 0) co_await engine::Seconds{delay};
  // Read after the delay, so the delay does not eat into the length of the tween.
  const double startTime = engine::Time::Now();
  while (true) {
    const double elapsed = engine::Time::Now() - startTime;
    // A zero length would divide zero by zero: it ends at once.
    if (elapsed > time || time <= 0) {
      // The last call passes the end value itself, not an interpolated one, so rounding or a long
      // frame cannot leave the tween just short of its target or beyond it.
      action(end);
      co_return;
    }
    const float t = std::clamp(static_cast<float>(elapsed / time), 0.0f, 1.0f);
    // From 10 to 20 over 2 seconds, the call at 0.5 seconds has t = 0.25 and passes 12.5.
    action(start + (end - start) * t);
    co_await engine::NextFrame{};
  }
}

}  // namespace

std::string Extensions::GetConvertedValue(int value) {
  // Negative amounts also pass this test and are printed in full: -5000 stays -5000, while 1500
  // becomes 1.5K.
  if (value < 1000) return std::to_string(value);
  if (value < 1000000) return OneDecimal(static_cast<float>(value) / 1000.0f, "K");
  if (value < 1000000000) return OneDecimal(static_cast<float>(value) / 1000000.0f, "M");
  return OneDecimal(static_cast<float>(value) / 1000000000.0f, "B");
}

engine::RoutineHandle Extensions::Invoke(engine::Component& component, float delay, std::function<void()> action) {
  return Invoke(component, engine::Seconds{delay}, std::move(action));
}

engine::RoutineHandle Extensions::Invoke(engine::Component& component, std::function<bool()> condition,
                                         std::function<void()> action) {
  return Invoke(component, engine::Until{std::move(condition)}, std::move(action));
}

engine::RoutineHandle Extensions::Tween(engine::Component& component, float time, float start, float end,
                                        std::function<void(float)> action, float delay) {
  // Calling an empty std::function throws, so no routine is started and the caller gets an empty
  // handle.
  if (!action) return {};
  return component.StartRoutine(TweenRoutine(time, start, end, std::move(action), delay));
}

engine::RoutineHandle Extensions::Tween(engine::Component& component, float time, int start, int end,
                                        std::function<void(float)> action, float delay) {
  // The action still receives floats: halfway from 0 to 3 it gets 1.5, and any rounding is up to
  // the action.
  return Tween(component, time, static_cast<float>(start), static_cast<float>(end), std::move(action), delay);
}

void Extensions::DestroyThis(engine::SceneObject& object) { engine::Destroy(object); }

void Extensions::DestroyChildren(engine::SceneObject& object) {
  const auto& children = object.GetTransform().Children();
  // Walks backwards through the live child list, so a child that leaves the list when destroyed
  // does not shift the ones still to be visited.
  for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i) engine::Destroy(children[i]->Object());
}

void Extensions::SetParentAndResetPosition(engine::SceneObject& object, engine::Transform& parent) {
  engine::Transform& t = object.GetTransform();
  // The parent comes first, because the scale and position set next are relative to it. The
  // rotation is left alone, unlike in InstantiateUnder.
  t.SetParent(&parent);
  t.SetLocalScale({1, 1, 1});
  t.SetLocalPosition({0, 0, 0});
}

void Extensions::SetParentAndResetPosition(engine::SceneObject& object, engine::SceneObject& parent) {
  SetParentAndResetPosition(object, parent.GetTransform());
}

void Extensions::ResetTransformation(engine::Transform& transform) {
  // The position is set in world space but the rotation and scale are local, so a child goes to
  // the world's origin and not to its parent's.
  transform.SetPosition({0, 0, 0});
  transform.SetLocalRotation(engine::Quaternion::Identity());
  transform.SetLocalScale({1, 1, 1});
}

engine::SceneObject* Extensions::InstantiateUnder(engine::SceneObject& parent, const engine::Template& source) {
  // Null when no clone was made; AddContentElement passes that null on to its caller.
  engine::SceneObject* clone = engine::Instantiate(source, &parent.GetTransform());
  if (!clone) return nullptr;
  engine::Transform& t = clone->GetTransform();
  t.SetLocalScale({1, 1, 1});
  t.SetLocalPosition({0, 0, 0});
  t.SetLocalRotation(engine::Quaternion::Identity());
  return clone;
}

std::string Extensions::SetColor(std::string_view value, std::string_view color) {
  return "<color=" + std::string(color) + ">" + std::string(value) + "</color>";
}

std::string Extensions::ToRoman(int number) {
  if (number > 3999 || number < 0) return "0";
  static const std::pair<int, const char*> kSymbols[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"},
                                                         {100, "C"},  {90, "XC"},  {50, "L"},  {40, "XL"},
                                                         {10, "X"},   {9, "IX"},   {5, "V"},   {4, "IV"},
                                                         {1, "I"}};
  std::string out;
  // Takes the largest amount that still fits, which works because the table runs downwards and
  // lists pairs such as CM and IV as entries of their own. 1994 gives M, CM, XC and IV, leaving
  // 994, 94, 4 and 0.
  for (const auto& [amount, symbol] : kSymbols) {
    while (number >= amount) {
      out += symbol;
      number -= amount;
    }
  }
  return out;
}

void Extensions::EnableAudio(engine::AudioMixer& mixer, std::string_view audioName, bool on) {
  // The value is in decibels, where 0 means unchanged loudness. Switching on therefore sets that
  // level and does not bring back an earlier volume.
  mixer.SetFloat(audioName, on ? 0.0f : engine::AudioMixer::kSilentDecibels);
}

void Extensions::SetAndFitTexture(engine::RawImage* image, std::shared_ptr<engine::Texture> texture, bool keepHeight) {
  if (!image) return;
  engine::RectTransform* rect = image->GetComponent<engine::RectTransform>();
  const engine::Vector2 size = rect ? rect->SizeDelta() : engine::Vector2{};
  // Taken before the move below empties `texture`; the size is still needed afterwards.
  const engine::Texture* t = texture.get();
  image->SetTexture(std::move(texture));
  // The texture has been set by now, even a null one; only the fitting is skipped. The size test
  // also keeps a zero out of the divisions below.
  if (!rect || !t || t->Width() <= 0 || t->Height() <= 0) return;
  const float aspect = static_cast<float>(t->Width()) / static_cast<float>(t->Height());
  // A 200 by 100 texture has aspect 2. In a 300 by 50 rect, keepHeight gives 100 by 50, and
  // otherwise the result is 300 by 150.
  rect->SetSizeDelta(keepHeight ? engine::Vector2{size.y * aspect, size.y} : engine::Vector2{size.x, size.x / aspect});
}

// Positive for a date still to come and negative for a past one; GetTimeFromNow has the opposite
// sign.
Extensions::TimeSpan Extensions::GetTimeToNow(DateTime dateTime) { return dateTime - std::chrono::system_clock::now(); }
Extensions::TimeSpan Extensions::GetTimeFromNow(DateTime dateTime) {
  return std::chrono::system_clock::now() - dateTime;
}

double Extensions::ToSecondsFrom_HourMinutesSeconds(engine::Vector3 v) {
  // Each part loses its fraction before it is multiplied: (1, 30.9, 15) gives 3600 + 1800 + 15 =
  // 5415 seconds.
  return static_cast<double>(static_cast<int>(v.x)) * 3600.0 + static_cast<double>(static_cast<int>(v.y)) * 60.0 +
         static_cast<double>(static_cast<int>(v.z));
}

int64_t Extensions::GetUnixMillisecond(DateTime) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::vector<engine::Vector3> Extensions::ToVector3Array(const std::vector<engine::Vector2>& points) {
  std::vector<engine::Vector3> out;
  out.reserve(points.size());
  for (engine::Vector2 p : points) out.push_back(ToVector3(p));
  return out;
}

std::vector<engine::Vector2> Extensions::ToVector2Array(const std::vector<engine::Vector3>& points) {
  std::vector<engine::Vector2> out;
  out.reserve(points.size());
  for (engine::Vector3 p : points) out.push_back(ToVector2(p));
  return out;
}

engine::Vector2 Extensions::ToWorldPoint(engine::Vector2 screen) {
  return ToVector2(ToWorldPoint(engine::Vector3{screen.x, screen.y, 0}));
}

engine::Vector3 Extensions::ToWorldPoint(engine::Vector3 screen) {
  engine::Camera* camera = engine::Camera::Main();
  engine::Vector3 world = camera ? camera->ScreenToWorldPoint(screen) : screen;
  // Applies with and without a camera, so the result lies on the z = 0 plane whatever depth was
  // passed in.
  world.z = 0;
  return world;
}
