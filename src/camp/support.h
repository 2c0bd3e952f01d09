// Small operations the camp's menus, viewers and party code share with the
// rest of the program: rounding, wide and byte text, the party comparison and
// the nesting guard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plib/basic_string.h"

namespace plovik::camp {

// The nearest integer value, halves to the even neighbour (2.5 -> 2,
// -3.5 -> -4).
double round_half_even_d(double x);

// Wide text in the thread's ANSI code page. A length whose low 32 bits are
// above 0x7FFFFFFF throws std::length_error; an empty text gives the null
// string.
plovik::basic_string_t<char> narrow_basic_string(const std::wstring& text);
plovik::basic_string_t<char> narrow_basic_string(const wchar_t* text, size_t length);
// Byte text of the thread's ANSI code page as wide text; the null string
// gives an empty text, and the same length limit holds.
std::wstring widen_basic_string(const plovik::basic_string_t<char>& text);
std::wstring widen_basic_string(const char* text, size_t length);

// Whether two parties differ in length or in any position.
bool party_differs(const std::vector<int32_t>& a, const std::vector<int32_t>& b);

// Gives back one count of a counter its maker already took, when the scope
// ends (also by an exception).
class depth_guard_t {
 public:
  explicit depth_guard_t(int32_t* counter) : counter_(counter) {}
  ~depth_guard_t() {
    if (counter_) --*counter_;
  }
  depth_guard_t(const depth_guard_t&) = delete;
  depth_guard_t& operator=(const depth_guard_t&) = delete;

 private:
  int32_t* counter_;
};

}  // namespace plovik::camp
