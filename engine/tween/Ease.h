// Easing: how a tween's fraction of time (0..1) becomes its fraction of change. Every ease maps 0 to 0
// and 1 to 1 exactly; back and elastic overshoot in between. Curve means an AnimationCurve given with
// the tween, read over 0..1.
#pragma once

#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
  Curve,
};

// t is clamped to 0..1. Curve evaluates as Linear here: the tween holds the curve.
float EvaluateEase(Ease ease, float t);
const char* EaseName(Ease ease);

}  // namespace engine
