/*
 * Converts text of an explicit length in both directions, so the input needs no terminator. Both
 * ways share the same guards: a negative length throws, and a zero length or null pointer gives an
 * empty string.
 */
#include "plib/string_cast.h"

#include <stdexcept>

#include "platform/base/text_codec.h"

std::wstring string_cast_t<wchar_t, char>::convert(const char* text, int32_t length) {
  if (length < 0)
    throw std::length_error(
        "string_cast_t<wchar_t,char>::work_t<R> length limit is std::numeric_limits<int>::max().");
  if (length == 0 || !text) return std::wstring();
  // The thread's code page is always 932: one pass into an exactly sized string.
  return platform::cp932_to_wide(std::string_view(text, static_cast<size_t>(length)));
}

plovik::basic_string_t<char> string_cast_t<char, wchar_t>::convert(const wchar_t* text, int32_t length) {
  // Callers narrow a size_t to int32_t, so a text of 2^31 characters arrives here as a negative
  // length.
  if (length < 0)
    throw std::length_error(
        "string_cast_t<char,wchar_t>::work_t<R> length limit is std::numeric_limits<int>::max().");
  if (length == 0 || !text) return {};
  int needed = WideCharToMultiByte(CP_THREAD_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (needed < 0)
    throw std::length_error(
        "string_cast_t<char,wchar_t>::work_t<R> size limit is std::numeric_limits<int>::max().");
  if (needed == 0) return {};
  std::string out(static_cast<size_t>(needed) + 1, '\0');
  // With an explicit length no terminator is written or counted, so the result is exactly the
  // text's length.
  int written = WideCharToMultiByte(CP_THREAD_ACP, 0, text, length, out.data(), needed + 1, nullptr, nullptr);
  return plovik::basic_string_t<char>(out.data(), written);
}
