// The easing functions as the effect layer names them: the shared table's
// entries and the curves outside it, the very functions of the core's table.
#pragma once

#include "core/graphic/easing_table.h"
#include "effect/tween/tween_types.h"

using plovik::EaseAbsSin2;
using plovik::EaseAbsSin3;
using plovik::EaseAbsSin4;
using plovik::EaseAbsSin10;
using plovik::EaseCube;
using plovik::EaseFlicker;
using plovik::EaseLinear;
using plovik::EaseOne;
using plovik::EasePowOne;
using plovik::EaseQuartic;
using plovik::EaseRoot16;
using plovik::EaseRoot4;
using plovik::EaseRoot8;
using plovik::EaseSineBump;
using plovik::EaseSineOut;
using plovik::EaseSmooth;
using plovik::EaseSmoothBump;
using plovik::EaseSqrt;
using plovik::EaseSquare;
using plovik::EaseTriangle;
using plovik::EaseTriCube;
using plovik::EaseTriPowOne;
using plovik::EaseTriQuartic;
using plovik::EaseTriRoot16;
using plovik::EaseTriRoot4;
using plovik::EaseTriRoot8;
using plovik::EaseTriSqrt;
using plovik::EaseTriSquare;
using plovik::easing_table;

// A trapezoid: rises linearly until `Rise`, holds 1 until `Hold`, then falls
// linearly to 0 at the end.
template <double Rise, double Hold>
float EaseRiseHoldFall(double x) {
  if (x < Rise) return static_cast<float>(x / Rise);
  if (x < Hold) return 1.0f;
  return static_cast<float>((1.0 - x) / (1.0 - Hold));
}
