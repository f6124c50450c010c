// Small operations the game's components share: money text, delayed actions and value tweens as
// timed routines, hierarchy chores, random picks, rich-text colour, dates and vector conversions.
// None keeps state between calls.
#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/data/Template.h"

namespace engine {
class AudioMixer;
class RawImage;
class Texture;
}

class Extensions {
 public:
  using DateTime = std::chrono::system_clock::time_point;
  using TimeSpan = std::chrono::system_clock::duration;

  // The money text: 999, 1.5K, 1.2M, 2.0B.
  static std::string GetConvertedValue(int value);

  // Runs `action` after `delay` seconds of game time, as a routine of `component`.
  static engine::RoutineHandle Invoke(engine::Component& component, float delay, std::function<void()> action);
  // The same after an engine wait (engine::NextFrame{}, engine::RealSeconds{1}, ...).
  template <class Wait>
    requires requires(Wait w) { w.await_ready(); }
  static engine::RoutineHandle Invoke(engine::Component& component, Wait wait, std::function<void()> action) {
    return component.StartRoutine(WaitThen(std::move(wait), std::move(action)));
  }
  // The same once a custom condition holds (checked once a frame).
  static engine::RoutineHandle Invoke(engine::Component& component, std::function<bool()> condition,
                                      std::function<void()> action);

  // Calls `action` with start at once, the interpolated value each frame, and end once `time` has
  // passed; waits `delay` seconds of game time first when given.
  static engine::RoutineHandle Tween(engine::Component& component, float time, float start, float end,
                                     std::function<void(float)> action, float delay = 0);
  static engine::RoutineHandle Tween(engine::Component& component, float time, int start, int end,
                                     std::function<void(float)> action, float delay = 0);

  static void DestroyThis(engine::SceneObject& object);
  static void DestroyChildren(engine::SceneObject& object);
  static void SetParentAndResetPosition(engine::SceneObject& object, engine::Transform& parent);
  static void SetParentAndResetPosition(engine::SceneObject& object, engine::SceneObject& parent);
  static void ResetTransformation(engine::Transform& transform);
  // Clones `source` under `parent` with an identity local pose and returns its T (null without one).
  template <class T>
  static T* AddContentElement(engine::SceneObject& parent, const engine::Template& source) {
    engine::SceneObject* clone = InstantiateUnder(parent, source);
    return clone ? clone->GetComponent<T>() : nullptr;
  }

  template <class... Args>
  static void AddListenerSafe(engine::Event<Args...>& event, std::function<void(Args...)> action) {
    if (action) event.AddListener(std::move(action));
  }

  template <class T>
  static T GetRandomElement(const std::vector<T>& list) {
    if (list.empty()) return T{};
    return list[engine::Random::Range(0, static_cast<int>(list.size()))];
  }
  template <class T>
  static T GetRandomElement(const std::vector<T>& list, engine::Random& random) {
    if (list.empty()) return T{};
    return list[random.NextRange(0, static_cast<int>(list.size()))];
  }
  template <class K, class V>
  static std::pair<K, V> GetRandomElement(const std::map<K, V>& dictionary) {
    if (dictionary.empty()) return {};
    auto it = dictionary.begin();
    std::advance(it, engine::Random::Range(0, static_cast<int>(dictionary.size())));
    return *it;
  }
  // Element k trades places with one below it, never itself.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    for (int k = static_cast<int>(list.size()) - 1; k >= 1; --k) Swap(list, k, engine::Random::Range(0, k));
  }
  template <class T>
  static void Swap(std::vector<T>& list, int i, int j) {
    std::swap(list[i], list[j]);
  }
  // By name, ignoring case; an unknown name logs and gives the first value.
  template <class E>
    requires engine::HasEnumInfo<E>
  static E ToEnum(std::string_view value) {
    for (const engine::EnumEntry& e : engine::EnumInfo<E>::Table().Entries())
      if (EqualsIgnoreCase(e.name, value)) return static_cast<E>(e.value);
    engine::LogWarning("ToEnum: '" + std::string(value) + "' names no " +
                       std::string(engine::EnumInfo<E>::Table().TypeName()));
    return E{};
  }
  static bool NextBool(engine::Random& random) { return random.NextRange(0, 100) >= 50; }

  static std::string ColorRed(std::string_view value) { return SetColor(value, "red"); }
  static std::string SetColor(std::string_view value, std::string_view color);
  // "0" above 3999 and below 0, "" for 0.
  static std::string ToRoman(int number);
  static void EnableAudio(engine::AudioMixer& mixer, std::string_view audioName, bool on);
  // Shows `texture` at its own aspect: the height stays (keepHeight) or the width does.
  static void SetAndFitTexture(engine::RawImage* image, std::shared_ptr<engine::Texture> texture, bool keepHeight);

  static TimeSpan GetTimeToNow(DateTime dateTime);
  static TimeSpan GetTimeFromNow(DateTime dateTime);
  static double ToSecondsFrom_HourMinutesSeconds(engine::Vector3 hoursMinutesSeconds);
  static int64_t GetUnixMillisecond(DateTime dateTime);

  static engine::Vector2 ToVector2(engine::Vector3 v) { return {v.x, v.y}; }
  static engine::Vector3 ToVector3(engine::Vector2 v) { return {v.x, v.y, 0}; }
  static std::vector<engine::Vector3> ToVector3Array(const std::vector<engine::Vector2>& points);
  static std::vector<engine::Vector2> ToVector2Array(const std::vector<engine::Vector3>& points);
  // Screen to world through the main camera (the screen point itself without one).
  static engine::Vector2 ToWorldPoint(engine::Vector2 screen);
  static engine::Vector3 ToWorldPoint(engine::Vector3 screen);
  // Editor-view markers; nothing in play.
  static void DrawVector2(engine::Vector2, float = 1) {}
  static void DrawVector3(engine::Vector3, float = 1) {}

 private:
  template <class Wait>
  static engine::Routine WaitThen(Wait wait, std::function<void()> action) {
    co_await wait;
    if (action) action();
  }
  static engine::SceneObject* InstantiateUnder(engine::SceneObject& parent, const engine::Template& source);
  static bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  }
};
