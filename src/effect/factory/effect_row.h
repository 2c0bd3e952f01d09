// The effect id table as data: each row names its ids, the builders it
// runs in order and the argument expressions each builder receives, which
// the factory computes from the request at call time in single precision.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "effect/factory/effect_args.h"

// Where an argument's value comes from.
enum class arg_src_t : uint8_t {
  kPosition,   // vec3
  kPosition2,  // vec3, the second position
  kFacing,     // the facing value (radians)
  kFacingY,
  kFacingZ,
  kFacingVector,  // (sin f, 0, cos f) of the facing value f
  kSinFacing,
  kCosFacing,
  kSize,
  kSizeTimes,     // size × k (× k2)
  kSizeOver,      // size ÷ k
  kSizePlus,      // size + k
  kSizeOr,        // size, k when the size is exactly 0
  kParam1,        // int
  kParam2,        // word
  kParam3,        // word
  kIntParam2,     // int(parameter 2)
  kIntParam3,     // int(parameter 3)
  kIntFacing,     // int(facing value)
  kParam2Set,     // parameter 2, read as a float, ≠ 0 (NaN is set)
  kParam3Set,     // parameter 3, read as a float, ≠ 0 (NaN is set)
  kRequestAngle,  // parameter 2 in degrees, folded by its sign and the facing's, in radians
  kWholeRequest,
  kRepeatDelay,  // k × 0.1 s for the k-th of a repeated call (double)
  kValue,        // the row's value of this id (V)
  kInteger,      // constants
  kReal,
  kColour,
  kText,
};

struct arg_expr_t {
  arg_src_t src = arg_src_t::kInteger;
  float k = 0.0f;
  float k2 = 1.0f;
  uint32_t word = 0;  // an integer or colour constant
  const char* text = nullptr;
};

// The table's spelling of argument expressions.
namespace effect_expr {

constexpr arg_expr_t kPosition{arg_src_t::kPosition};
constexpr arg_expr_t kPosition2{arg_src_t::kPosition2};
constexpr arg_expr_t kFacing{arg_src_t::kFacing};
constexpr arg_expr_t kFacingY{arg_src_t::kFacingY};
constexpr arg_expr_t kFacingZ{arg_src_t::kFacingZ};
constexpr arg_expr_t kFacingVector{arg_src_t::kFacingVector};
constexpr arg_expr_t kSinFacing{arg_src_t::kSinFacing};
constexpr arg_expr_t kCosFacing{arg_src_t::kCosFacing};
constexpr arg_expr_t kSize{arg_src_t::kSize};
constexpr arg_expr_t kParam1{arg_src_t::kParam1};
constexpr arg_expr_t kParam2{arg_src_t::kParam2};
constexpr arg_expr_t kParam3{arg_src_t::kParam3};
constexpr arg_expr_t kIntParam2{arg_src_t::kIntParam2};
constexpr arg_expr_t kIntParam3{arg_src_t::kIntParam3};
constexpr arg_expr_t kIntFacing{arg_src_t::kIntFacing};
constexpr arg_expr_t kParam2Set{arg_src_t::kParam2Set};
constexpr arg_expr_t kParam3Set{arg_src_t::kParam3Set};
constexpr arg_expr_t kRequestAngle{arg_src_t::kRequestAngle};
constexpr arg_expr_t kWholeRequest{arg_src_t::kWholeRequest};
constexpr arg_expr_t kRepeatDelay{arg_src_t::kRepeatDelay};
constexpr arg_expr_t kValue{arg_src_t::kValue};

constexpr arg_expr_t size_times(float k, float k2 = 1.0f) { return {arg_src_t::kSizeTimes, k, k2}; }
constexpr arg_expr_t size_over(float k) { return {arg_src_t::kSizeOver, k}; }
constexpr arg_expr_t size_plus(float k) { return {arg_src_t::kSizePlus, k}; }
constexpr arg_expr_t size_or(float k) { return {arg_src_t::kSizeOr, k}; }
constexpr arg_expr_t integer(int32_t n) {
  return {arg_src_t::kInteger, 0.0f, 1.0f, static_cast<uint32_t>(n)};
}
constexpr arg_expr_t real(float x) { return {arg_src_t::kReal, x}; }
constexpr arg_expr_t colour(uint32_t argb) { return {arg_src_t::kColour, 0.0f, 1.0f, argb}; }
constexpr arg_expr_t text(const char* name) { return {arg_src_t::kText, 0.0f, 1.0f, 0, name}; }

}  // namespace effect_expr

// The kind an expression gives (kValue: the kind of the row's values).
effect_arg_kind_t EffectArgKind(const arg_expr_t& expr);

// Inclusive id range.
struct id_span_t {
  int16_t first = 0;
  int16_t last = 0;
};

// One builder call: the builder's name (empty: the row's builder of the
// id, "in id order"), its arguments, and how many times it runs (k = 0, 1,
// ... with k × 0.1 s as kRepeatDelay).
struct effect_call_t {
  std::string_view builder;
  std::span<const arg_expr_t> args;
  uint8_t repeat = 1;
};

constexpr int kMaxRowSpans = 5;
constexpr int kMaxRowCalls = 3;

struct effect_row_t {
  std::array<id_span_t, kMaxRowSpans> ids{};
  std::array<effect_call_t, kMaxRowCalls> calls{};
  // Builders in id order: the n-th id of the row runs the n-th.
  std::span<const std::string_view> order;
  // Values in id order: the n-th id of the row reads the n-th as kValue.
  std::span<const arg_expr_t> values;
  // The factory hands the builder's effect to the caller.
  bool returns = false;

  constexpr int span_count() const {
    int n = 0;
    while (n < kMaxRowSpans && ids[static_cast<size_t>(n)].first != 0) ++n;
    return n;
  }
  constexpr int call_count() const {
    int n = 0;
    while (n < kMaxRowCalls && (!calls[static_cast<size_t>(n)].builder.empty() || (n == 0 && !order.empty())))
      ++n;
    return n;
  }
  // The builder the id's position `index` in the row runs for call `call`.
  constexpr std::string_view builder_of(int call, int index) const {
    const std::string_view named = calls[static_cast<size_t>(call)].builder;
    return named.empty() ? order[static_cast<size_t>(index)] : named;
  }
};

// The table, in three parts by first id (1-159, 160-399, 400-695).
extern const std::span<const effect_row_t> kEffectRowsLow;
extern const std::span<const effect_row_t> kEffectRowsMid;
extern const std::span<const effect_row_t> kEffectRowsHigh;
constexpr int kEffectIdCount = 695;
// Ids outside 1..695 run this row's builder: the default.
constexpr int kDefaultEffectId = 106;
