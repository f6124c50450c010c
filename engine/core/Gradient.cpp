/*
 * Evaluates a colour gradient from two independent key lists, one for colour and one for alpha.
 * Both setters pass their lists through Prepare, which leaves them clamped, sorted by time and cut
 * to length, and Evaluate's binary search in Segment depends on that order. An empty list is legal
 * and is handled in Evaluate, before Segment is reached.
 */
#include "engine/core/Gradient.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {
template <typename Key>
void Prepare(std::vector<Key>& keys, const char* kind) {
  for (Key& k : keys) k.time = Clamp01(k.time);
  // Stable, in place: a few keys, set while the game runs (a beam's fades), and std::stable_sort
  // would ask for a buffer.
  for (size_t i = 1; i < keys.size(); ++i) {
    Key key = keys[i];
    size_t j = i;
    for (; j > 0 && key.time < keys[j - 1].time; --j) keys[j] = keys[j - 1];
    keys[j] = key;
  }
  // The cut follows the sort, so the latest keys in time go, whatever order they were given in:
  // ten keys at 0, 0.1 and so on to 0.9 keep those from 0 to 0.7.
  if (keys.size() > static_cast<size_t>(Gradient::kMaxKeys)) {
    LogWarning("Gradient: " + std::to_string(keys.size()) + " " + kind + " keys given, keeping the first " +
               std::to_string(Gradient::kMaxKeys));
    keys.resize(Gradient::kMaxKeys);
  }
}

// Index of the first key at or after t, and the blend weight from the key before it.
template <typename Key>
size_t Segment(const std::vector<Key>& keys, float t, GradientMode mode, float& weight) {
  // The list must not be empty, or size() - 1 below would wrap around.
  auto it = std::lower_bound(keys.begin(), keys.end(), t, [](const Key& k, float v) { return k.time < v; });
  // Past the last key its value holds; a weight of zero tells the caller to use the returned key
  // alone.
  if (it == keys.end()) {
    weight = 0.0f;
    return keys.size() - 1;
  }
  size_t i = static_cast<size_t>(it - keys.begin());
  if (i == 0 || mode == GradientMode::Fixed) {
    weight = 0.0f;
    return i;
  }
  // A positive weight implies i >= 1, so Evaluate may read keys[i - 1]. With keys at 0 and 0.5, t
  // = 0.25 gives index 1 and weight 0.5.
  const Key& a = keys[i - 1];
  float span = it->time - a.time;
  weight = span > 0.0f ? (t - a.time) / span : 1.0f;
  return i;
}
}  // namespace

Gradient::Gradient() : colorKeys_{{Color::White(), 0.0f}, {Color::White(), 1.0f}}, alphaKeys_{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  Prepare(colorKeys, "colour");
  Prepare(alphaKeys, "alpha");
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
}

// The span must not view this gradient's own alpha keys, since assign may not read from the vector
// it overwrites.
void Gradient::SetAlphaKeys(std::span<const GradientAlphaKey> alphaKeys) {
  alphaKeys_.assign(alphaKeys.begin(), alphaKeys.end());
  Prepare(alphaKeys_, "alpha");
}

Color Gradient::Evaluate(float t) const {
  t = Clamp01(t);
  Color rgb = Color::White();
  float alpha = 1.0f;
  float w = 0.0f;
  if (!colorKeys_.empty()) {
    size_t i = Segment(colorKeys_, t, mode_, w);
    rgb = w > 0.0f ? Color::LerpUnclamped(colorKeys_[i - 1].color, colorKeys_[i].color, w) : colorKeys_[i].color;
  }
  if (!alphaKeys_.empty()) {
    size_t i = Segment(alphaKeys_, t, mode_, w);
    alpha = w > 0.0f ? LerpUnclamped(alphaKeys_[i - 1].alpha, alphaKeys_[i].alpha, w) : alphaKeys_[i].alpha;
  }
  return {rgb.r, rgb.g, rgb.b, alpha};
}

}  // namespace engine
