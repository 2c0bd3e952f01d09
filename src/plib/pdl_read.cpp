// Reading scalars of the data document in the type the caller wants.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "plib/pdl.h"
#include "plib/pdl_element.h"

using plovik::string_t;

// Drops the fraction; NaN and values out of range give the smallest int32_t.
int32_t pdl_truncate_int32(double value) noexcept {
  // Both bounds are open because truncation moves toward zero: -2147483648.9 still becomes
  // -2147483648, which fits, and 2147483647.9 becomes 2147483647.
  if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int32_t>(value);
  return std::numeric_limits<int32_t>::min();
}

// Same rule for 64 bits, with the smallest int64_t for NaN and values out of range.
int64_t pdl_truncate_int64(double value) noexcept {
  // The lower bound is inclusive, since -2^63 is exact as a double and the next double below it is
  // already out of range. The upper bound is 2^63 because the largest int64_t has no exact double.
  if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) return static_cast<int64_t>(value);
  return std::numeric_limits<int64_t>::min();
}

// Works in three bands. Below 2^63 the signed conversion is used, so negatives wrap: -1.0 gives
// 18446744073709551615. From 2^63 up to 2^64 the direct cast is defined. Everything else gives
// 2^63.
uint64_t pdl_truncate_uint64(double value) noexcept {
  constexpr uint64_t kIndefinite = uint64_t{1} << 63;
  if (value < 9223372036854775808.0) return static_cast<uint64_t>(pdl_truncate_int64(value));
  if (value < 18446744073709551616.0) return static_cast<uint64_t>(value);
  return kIndefinite;  // NaN fails every comparison and lands here too
}

namespace {

// A scalar taken apart into the one form its readers convert from.
struct scalar_t {
  // Tells which of the fields below hold a value. Text and binary fill none of them, so their
  // readers go back to the element; invalid also stands for null, containers and elements that
  // cannot be split.
  enum type_t { invalid, boolean, sint, uint, real, text, binary } type = invalid;
  bool flag = false;
  int64_t sint_value = 0;
  uint64_t uint_value = 0;
  double real_value = 0;
  float single_value = 0;
  bool single = false;  // a 4-byte float: float readers take it unconverted
};

// Common first step of the numeric and bool readers: splits the element and decodes its payload
// once, so that each reader is left with just its own conversion. An invalid result makes them
// return a default result.
scalar_t classify(const uint8_t* element, const uint8_t* end) {
  scalar_t s;
  pdl_element::parts_t e;
  if (!pdl_element::split(element, end, e)) return s;
  switch (e.kind) {
    case pdl_false:
    case pdl_true:
      s.type = scalar_t::boolean;
      s.flag = e.kind == pdl_true;
      break;
    case pdl_int:
      s.type = scalar_t::sint;
      s.sint_value = pdl_element::signed_payload(e);
      break;
    case pdl_uint:
      s.type = scalar_t::uint;
      s.uint_value = pdl_element::unsigned_payload(e);
      break;
    case pdl_real:
      // Size class 0 has no payload and means 0.0, which real_value already holds. Classes other
      // than 0, 3 and 4 leave the type invalid.
      if (e.size_class == 0) {
        s.type = scalar_t::real;
      } else if (e.size_class == 3) {
        s.type = scalar_t::real;
        s.single = true;
        // Copied bytewise because a payload can start at an odd address. The double gets the same
        // value, as widening a float is exact.
        std::memcpy(&s.single_value, e.payload, 4);
        s.real_value = s.single_value;
      } else if (e.size_class == 4) {
        s.type = scalar_t::real;
        std::memcpy(&s.real_value, e.payload, 8);
      }
      break;
    case pdl_text:
    case pdl_pooled_text:
      s.type = scalar_t::text;
      break;
    case pdl_binary:
      s.type = scalar_t::binary;
      break;
    default:
      break;
  }
  return s;
}

// atoi as the original run time does it: out-of-range values clamp to the
// 32-bit limits.
int32_t text_to_int32(const string_t& text) {
  // strtoll stops at the limits of long long by itself, so a text of thirty digits still reaches
  // the comparisons below as a huge number and clamps. Text that starts with no number gives 0.
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Drops the ok flag: the readers that use this report text as not ok in either case.
string_t element_text(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool) {
  return pdl_to_string(element, end, pool).value;
}

// A result that carries a usable value but is marked as not ok. Text turned into a number comes
// back this way, which lets as_int_or and as_double_or accept it while stricter callers refuse it.
template <class T>
pdl_result_t<T> not_ok(T value = T{}) {
  return {value, false};
}

}  // namespace

// Renders a scalar as text, and is also how the numeric readers get at text and pooled text.
// Containers, binary and unknown tags return a descriptive placeholder with ok false, so check ok
// before treating the text as data. Bad bounds or an element that cannot be split give a default
// result.
pdl_result_t<string_t> pdl_to_string(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool) {
  if (element == nullptr || end == nullptr || element >= end) return {};
  const uint8_t tag = *element;
  // The size class sits in bits 4 to 6 of the tag and ends at 4. A tag of 0x51 has class 5 and is
  // turned away here, before split sees it; bit 7 is masked out because it is the close mark, not
  // part of the class.
  if (((tag >> 4) & 0x07) > 4) return {string_t("unknown"), false};
  pdl_element::parts_t e;
  if (!pdl_element::split(element, end, e)) return {};
  char buffer[32];
  switch (e.kind) {
    case pdl_null:
      return {string_t("null"), true};
    case pdl_false:
      return {string_t("false"), true};
    case pdl_true:
      return {string_t("true"), true};
    case pdl_int:
      // Class 0 means the value is zero and no payload bytes follow.
      if (e.size_class == 0) return {string_t("0"), true};
      // Classes 1 to 3 are 1, 2 and 4 bytes wide, so the value fits an int; class 4 needs the
      // 64-bit format.
      if (e.size_class < 4) {
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(pdl_element::signed_payload(e)));
      } else {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(pdl_element::signed_payload(e)));
      }
      return {string_t(buffer), true};
    case pdl_uint:
      if (e.size_class == 0) return {string_t("0"), true};
      if (e.size_class < 4) {
        std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(pdl_element::unsigned_payload(e)));
      } else {
        std::snprintf(buffer, sizeof buffer, "%llu",
                      static_cast<unsigned long long>(pdl_element::unsigned_payload(e)));
      }
      return {string_t(buffer), true};
    case pdl_real: {
      if (e.size_class == 0) return {string_t("0"), true};
      // Leaves the switch for the "unknown" result at the end, which also means classify below is
      // sure to have decoded a real.
      if (e.size_class != 3 && e.size_class != 4) break;
      scalar_t s = classify(element, end);
      // A default-formatted standard stream prints "%g": six significant digits.
      std::snprintf(buffer, sizeof buffer, "%g", s.real_value);
      return {string_t(buffer), true};
    }
    case pdl_text: {
      // An empty text is a success, unlike the failed result two lines down.
      if (e.size_class == 0) return {string_t(), true};
      const uint8_t* begin;
      size_t size;
      if (!pdl_element::block(e, end, begin, size)) return {};
      return {string_t(reinterpret_cast<const char*>(begin), reinterpret_cast<const char*>(begin + size)),
              true};
    }
    case pdl_array:
      return {string_t("(array?)"), false};
    case pdl_object:
      return {string_t("(object?)"), false};
    case pdl_binary:
      // For a binary element the unsigned payload is its length in bytes, as the writer's
      // put_block stores it.
      std::snprintf(buffer, sizeof buffer, "binary(size:%" PRIu64 ")", pdl_element::unsigned_payload(e));
      return {string_t(buffer), false};
    case pdl_pooled_text: {
      if (e.size_class > 3) break;
      // The payload is an index into the pool. With a pool of 3 texts, index 3 fails, as does any
      // index without a pool.
      uint64_t index = pdl_element::unsigned_payload(e);
      if (pool == nullptr || index >= pool->size()) return {};
      return {(*pool)[static_cast<size_t>(index)], true};
    }
    default:
      break;
  }
  return {string_t("unknown"), false};
}

// Nonzero numbers are true, NaN included.
pdl_result_t<bool> pdl_get_bool(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool) {
  scalar_t s = classify(element, end);
  switch (s.type) {
    case scalar_t::boolean:
      return {s.flag, true};
    case scalar_t::sint:
      return {s.sint_value != 0, true};
    case scalar_t::uint:
      return {s.uint_value != 0, true};
    case scalar_t::real:
      return {s.real_value != 0, true};
    case scalar_t::text:
      // Text is judged by its leading number, not by its words: "1" gives true, while "true" has
      // no digits and gives false. Both are marked not ok.
      return not_ok(text_to_int32(element_text(element, end, pool)) != 0);
    default:
      return {};
  }
}

// Integers wrap to their low 32 bits, reals and text do not: the integer 4294967297 reads as 1, a
// real out of range as the smallest int32_t, and text clamps to the nearer limit.
pdl_result_t<int32_t> pdl_get_int(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool) {
  scalar_t s = classify(element, end);
  switch (s.type) {
    case scalar_t::sint:
      return {static_cast<int32_t>(s.sint_value), true};
    case scalar_t::uint:
      return {static_cast<int32_t>(static_cast<uint32_t>(s.uint_value)), true};
    case scalar_t::real:
      return {pdl_truncate_int32(s.real_value), true};
    case scalar_t::text:
      return not_ok(text_to_int32(element_text(element, end, pool)));
    default:
      return {};
  }
}

pdl_result_t<uint32_t> pdl_get_uint(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool) {
  scalar_t s = classify(element, end);
  switch (s.type) {
    case scalar_t::sint:
      return {static_cast<uint32_t>(s.sint_value), true};
    case scalar_t::uint:
      return {static_cast<uint32_t>(s.uint_value), true};
    case scalar_t::real:
      // Goes through 64 bits so that 3000000000.0 keeps its value and -1.0 wraps to 4294967295, as
      // the integer -1 does. A 32-bit truncation would lose the upper half of the range.
      return {static_cast<uint32_t>(pdl_truncate_int64(s.real_value)), true};
    case scalar_t::text:
      // Text is clamped as a signed number first, so "3000000000" gives 2147483647 and "-1" gives
      // 4294967295.
      return not_ok(static_cast<uint32_t>(text_to_int32(element_text(element, end, pool))));
    default:
      return {};
  }
}

pdl_result_t<int64_t> pdl_get_int64(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool) {
  scalar_t s = classify(element, end);
  switch (s.type) {
    case scalar_t::sint:
      return {s.sint_value, true};
    case scalar_t::uint:
      // Values of 2^63 and more come out negative.
      return {static_cast<int64_t>(s.uint_value), true};
    case scalar_t::real:
      return {pdl_truncate_int64(s.real_value), true};
    case scalar_t::text:
      // The type is named because long long and int64_t may be different types, and deduction
      // would then give another result type.
      return not_ok<int64_t>(std::strtoll(element_text(element, end, pool).c_str(), nullptr, 10));
    default:
      return {};
  }
}

// Negative integers wrap modulo 2^64, and reals follow pdl_truncate_uint64.
pdl_result_t<uint64_t> pdl_get_uint64(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool) {
  scalar_t s = classify(element, end);
  switch (s.type) {
    case scalar_t::sint:
      return {static_cast<uint64_t>(s.sint_value), true};
    case scalar_t::uint:
      return {s.uint_value, true};
    case scalar_t::real:
      return {pdl_truncate_uint64(s.real_value), true};
    case scalar_t::text:
      return not_ok<uint64_t>(std::strtoull(element_text(element, end, pool).c_str(), nullptr, 10));
    default:
      return {};
  }
}

// Integers above 2^24 may round: 16777217 becomes 16777216.
pdl_result_t<float> pdl_get_float(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool) {
  scalar_t s = classify(element, end);
  switch (s.type) {
    case scalar_t::sint:
      return {static_cast<float>(s.sint_value), true};
    case scalar_t::uint:
      return {static_cast<float>(s.uint_value), true};
    case scalar_t::real:
      // A stored 4-byte float is handed back as it was read; an 8-byte one is rounded to the
      // nearest float.
      return {s.single ? s.single_value : static_cast<float>(s.real_value), true};
    case scalar_t::text:
      return not_ok(static_cast<float>(std::strtod(element_text(element, end, pool).c_str(), nullptr)));
    default:
      return {};
  }
}

// Integers are exact up to 2^53 and may round beyond it. A 4-byte float was already widened by
// classify.
pdl_result_t<double> pdl_get_double(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool) {
  scalar_t s = classify(element, end);
  switch (s.type) {
    case scalar_t::sint:
      return {static_cast<double>(s.sint_value), true};
    case scalar_t::uint:
      return {static_cast<double>(s.uint_value), true};
    case scalar_t::real:
      return {s.real_value, true};
    case scalar_t::text:
      return not_ok(std::strtod(element_text(element, end, pool).c_str(), nullptr));
    default:
      return {};
  }
}

// Hands out a range of pointers, not a copy, so the document's bytes must outlive the result.
pdl_binary_t pdl_get_binary(const uint8_t* element, const uint8_t* end) {
  pdl_element::parts_t e;
  if (!pdl_element::split(element, end, e) || e.kind != pdl_binary) return {};
  // An empty block is a success with begin equal to end, which lets callers tell it from an
  // element that is not binary.
  if (e.size_class == 0) return {e.payload, e.payload, true};
  const uint8_t* begin;
  size_t size;
  if (!pdl_element::block(e, end, begin, size)) return {};
  return {begin, begin + size, true};
}

// Value forms: containers and empty values read as nothing.
pdl_result_t<string_t> pdl_to_string(const pdlValue& value) {
  // The check has to come first: in a container the pointer field holds a heap object and the end
  // field a kind mark, so they must not be read as element bounds. The same holds for the forms
  // below.
  if (!value.is_scalar()) return {};
  return pdl_to_string(value.tag(), value.end(), value.pool());
}
pdl_result_t<bool> pdl_get_bool(const pdlValue& value) {
  if (!value.is_scalar()) return {};
  return pdl_get_bool(value.tag(), value.end(), value.pool());
}
pdl_result_t<int32_t> pdl_get_int(const pdlValue& value) {
  if (!value.is_scalar()) return {};
  return pdl_get_int(value.tag(), value.end(), value.pool());
}
pdl_result_t<uint32_t> pdl_get_uint(const pdlValue& value) {
  if (!value.is_scalar()) return {};
  return pdl_get_uint(value.tag(), value.end(), value.pool());
}
pdl_result_t<int64_t> pdl_get_int64(const pdlValue& value) {
  if (!value.is_scalar()) return {};
  return pdl_get_int64(value.tag(), value.end(), value.pool());
}
pdl_result_t<uint64_t> pdl_get_uint64(const pdlValue& value) {
  if (!value.is_scalar()) return {};
  return pdl_get_uint64(value.tag(), value.end(), value.pool());
}
pdl_result_t<float> pdl_get_float(const pdlValue& value) {
  if (!value.is_scalar()) return {};
  return pdl_get_float(value.tag(), value.end(), value.pool());
}
pdl_result_t<double> pdl_get_double(const pdlValue& value) {
  if (!value.is_scalar()) return {};
  return pdl_get_double(value.tag(), value.end(), value.pool());
}
pdl_binary_t pdl_get_binary(const pdlValue& value) {
  if (!value.is_scalar()) return {};
  return pdl_get_binary(value.tag(), value.end());
}
