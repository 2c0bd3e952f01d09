// Conversion between the program's byte text (the thread's ANSI code page,
// 932) and wide text, through the system's code-page calls.
#pragma once

#include <cstdint>
#include <string>

#include "plib/basic_string.h"

template <class To, class From>
struct string_cast_t;

// Byte text to wide text.
template <>
struct string_cast_t<wchar_t, char> {
  static std::wstring convert(const char* text, int32_t length);
  std::wstring operator()(const char* text, int32_t length) const { return convert(text, length); }
  std::wstring operator()(const plovik::basic_string_t<char>& s) const { return convert(s.c_str(), s.length()); }
};

// Wide text to byte text.
template <>
struct string_cast_t<char, wchar_t> {
  static plovik::basic_string_t<char> convert(const wchar_t* text, int32_t length);
  plovik::basic_string_t<char> operator()(const wchar_t* text, int32_t length) const { return convert(text, length); }
  plovik::basic_string_t<char> operator()(const std::wstring& s) const {
    return convert(s.data(), static_cast<int32_t>(s.size()));
  }
};

inline std::wstring to_wstring(const plovik::basic_string_t<char>& s) {
  return string_cast_t<wchar_t, char>::convert(s.c_str(), s.length());
}
inline plovik::basic_string_t<char> to_string_t(const std::wstring& s) {
  return string_cast_t<char, wchar_t>::convert(s.data(), static_cast<int32_t>(s.size()));
}
