/*
 * Implements the rounding, text conversion and party comparison declared in the header. The string
 * overloads forward to the pointer and length versions, so the length limit is checked in one
 * place per direction.
 */
#include "camp/support.h"

#include <cmath>
#include <stdexcept>

#include "plib/string_cast.h"

namespace plovik::camp {

double round_half_even_d(double x) {
  const bool negative = x < 0;
  // Moves half a unit away from zero, and the step below cuts back towards zero. 2.5 becomes 3,
  // which is odd and returns to 2; -3.5 becomes -4, which is even and stays.
  const double t = negative ? x - 0.5 : x + 0.5;
  const double r = t < 0 ? std::ceil(t) : std::floor(t);
  // Only an exact half was moved away from zero; an odd result goes back.
  if (x - std::floor(x) == 0.5 && (static_cast<int64_t>(r) & 1) != 0) return negative ? r + 1 : r - 1;
  return r;
}

plovik::basic_string_t<char> narrow_basic_string(const wchar_t* text, size_t length) {
  const uint32_t n = static_cast<uint32_t>(length);
  if (n > 0x7FFFFFFFu)
    throw std::length_error(
        "string_cast_t<char,wchar_t>::work_t<R> length limit is std::numeric_limits<int>::max().");
  return string_cast_t<char, wchar_t>::convert(text, static_cast<int32_t>(n));
}

std::wstring widen_basic_string(const char* text, size_t length) {
  const uint32_t n = static_cast<uint32_t>(length);
  if (n > 0x7FFFFFFFu)
    throw std::length_error(
        "string_cast_t<wchar_t,char>::work_t<R> length limit is std::numeric_limits<int>::max().");
  // Tested after the length check, so an oversized length throws even with a null pointer.
  if (!text || n == 0) return {};
  return string_cast_t<wchar_t, char>::convert(text, static_cast<int32_t>(n));
}

std::wstring widen_basic_string(const plovik::basic_string_t<char>& text) {
  return widen_basic_string(text.c_str(), text.size());
}

plovik::basic_string_t<char> narrow_basic_string(const std::wstring& text) {
  return narrow_basic_string(text.data(), text.size());
}

// Order counts: {1, 2} and {2, 1} differ.
bool party_differs(const std::vector<int32_t>& a, const std::vector<int32_t>& b) { return a != b; }

}  // namespace plovik::camp
