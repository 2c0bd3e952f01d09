// The evaluated arguments an effect builder receives from the factory: a
// short typed list, each value already bounded for its role.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct EffectRequest;

enum class effect_arg_kind_t : uint8_t {
  kFloat,
  kInt,
  kDouble,
  kColour,  // 0xAARRGGBB
  kVec3,
  kString,
  kWord,     // a 32-bit request parameter, read as float or int32
  kRequest,  // the whole (bounded) request
};

// Whether an argument of kind `given` serves a builder parameter of kind
// `wanted`: the same kind, an int for a float, a double or a colour (the
// table writes colour 0 as 0), a float for a double, a parameter word for
// a float or an int.
constexpr bool EffectArgFits(effect_arg_kind_t given, effect_arg_kind_t wanted) {
  using k = effect_arg_kind_t;
  if (given == wanted) return true;
  switch (given) {
    case k::kInt:
      return wanted == k::kFloat || wanted == k::kDouble || wanted == k::kColour;
    case k::kFloat:
      return wanted == k::kDouble;
    case k::kWord:
      return wanted == k::kFloat || wanted == k::kInt;
    default:
      return false;
  }
}

struct effect_arg_t {
  effect_arg_kind_t kind = effect_arg_kind_t::kInt;
  union {
    float f;
    int32_t i;
    double d;
    uint32_t u;  // colour or parameter word
    float v[3];
    const char* text;
    const EffectRequest* request;
  };

  effect_arg_t() : d(0) {}

  // Readings in the builder's own type.
  float real() const;
  int32_t integer() const;
  // integer() with negatives taken as 0.
  int32_t count() const;
  double seconds() const;
  uint32_t colour() const { return u; }
  const float* vec3() const { return v; }
  const char* string() const { return text; }
  const EffectRequest& whole() const { return *request; }
};

constexpr int kMaxEffectArgs = 10;

struct effect_args_t {
  std::array<effect_arg_t, kMaxEffectArgs> items;
  int count = 0;

  const effect_arg_t& operator[](int index) const { return items[static_cast<size_t>(index)]; }
};
