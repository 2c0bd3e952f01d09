/*
 * Reads an evaluated argument in the type a builder asks for, switching on the kind stored with
 * it. The readings accept at least the conversions that EffectArgFits allows, and a kind with no
 * sensible reading gives 0.
 */
#include "effect/factory/effect_args.h"

#include <bit>

#include "effect/factory/effect_bounds.h"

float effect_arg_t::real() const {
  switch (kind) {
    case effect_arg_kind_t::kFloat:
      return f;
    case effect_arg_kind_t::kInt:
      return static_cast<float>(i);
    case effect_arg_kind_t::kDouble:
      return static_cast<float>(d);
    case effect_arg_kind_t::kWord:
      // The word's bits are taken as a float, not converted: 0x3F800000 reads as 1.0. They are
      // bounded here because BoundEffectRequest leaves the words alone.
      return BoundEffectFloat(std::bit_cast<float>(u), effect_bound_t::kScalar);
    default:
      return 0.0f;
  }
}

int32_t effect_arg_t::integer() const {
  switch (kind) {
    case effect_arg_kind_t::kInt:
      return i;
    case effect_arg_kind_t::kWord:
    case effect_arg_kind_t::kColour:
      // A word keeps its full int32 range here, while a float or double is truncated and held
      // within ±1024, so 5000.7 gives 1024.
      return static_cast<int32_t>(u);
    case effect_arg_kind_t::kFloat:
      return BoundEffectInt(f, effect_bound_t::kIndex);
    case effect_arg_kind_t::kDouble:
      return BoundEffectInt(d, effect_bound_t::kIndex);
    default:
      return 0;
  }
}

int32_t effect_arg_t::count() const {
  // An amount read from a word may be any int32: bound it as a count too.
  return BoundEffectInt(integer(), effect_bound_t::kCount);
}

double effect_arg_t::seconds() const {
  switch (kind) {
    case effect_arg_kind_t::kDouble:
      return d;
    case effect_arg_kind_t::kFloat:
      return f;
    case effect_arg_kind_t::kInt:
      return i;
    // A word ends up here too: EffectArgFits does not accept one for a double parameter.
    default:
      return 0.0;
  }
}
