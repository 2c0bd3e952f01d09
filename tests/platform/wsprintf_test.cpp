/*
 * Checks printf-style formatting into wide and byte text. fmt() gathers its arguments, has
 * platform::vformat_wide write into a fixed buffer and returns the text for comparison. The second
 * test calls format_wide, wsprintfW and wsprintfA directly, because there the returned length
 * matters as much as the text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/base/wsprintf.h"

namespace wsprintf_test {

std::wstring fmt(const wchar_t* format, ...) {
  wchar_t out[256];
  va_list args;
  va_start(args, format);
  platform::vformat_wide(out, 256, format, args);
  va_end(args);
  return out;
}

TEST(WideFormatTest, WindowsRulesForTextAndNumbers) {
  EXPECT_EQ(fmt(L"%s|%S|%ls|%hs", L"wide", "bytes", L"l", "h"), L"wide|bytes|l|h");
  EXPECT_EQ(fmt(L"%c%C%lc%hc", L'w', 'b', L'x', 'y'), L"wbxy");
  EXPECT_EQ(fmt(L"%S", "\x83\x65\x83\x4c"), L"テキ");  // byte text is code page 932
  EXPECT_EQ(fmt(L"%5d|%-5d|%05d|%+d", 42, 42, 42, 42), L"   42|42   |00042|+42");
  // long is 32 bits there: %ld and %lu take an int-sized argument.
  EXPECT_EQ(fmt(L"%ld %lu %lx", int32_t{-1}, uint32_t{4000000000u}, uint32_t{0xBEEF}), L"-1 4000000000 beef");
  EXPECT_EQ(fmt(L"%I64d %lld %I64x", int64_t{-5000000000}, int64_t{1} << 40, uint64_t{0xABCDEF012345}),
            L"-5000000000 1099511627776 abcdef012345");
  EXPECT_EQ(fmt(L"%zu %Iu", size_t{7}, size_t{8}), L"7 8");
  // A star takes its number from the argument just before the value: 4 and 1 give a 1 in four
  // columns, 2 and "abcdef" give "ab".
  EXPECT_EQ(fmt(L"%*d|%-*d|%.*s", 4, 1, 3, 2, 2, L"abcdef"), L"   1|2  |ab");
  EXPECT_EQ(fmt(L"%6.2f %%", 3.14159), L"  3.14 %");
  EXPECT_EQ(fmt(L"%-6s|%6S|", L"ab", "cd"), L"ab    |    cd|");
  EXPECT_EQ(fmt(L"%s %S", static_cast<const wchar_t*>(nullptr), static_cast<const char*>(nullptr)),
            L"(null) (null)");
  // An unknown letter is copied with its percent sign, while a lone percent sign at the end yields
  // nothing.
  EXPECT_EQ(fmt(L"%y and %", 1), L"%y and ");
}

TEST(WideFormatTest, LongResultsAreCut) {
  wchar_t out[8];
  EXPECT_EQ(platform::format_wide(out, 8, L"%s", L"0123456789"), 7u);
  EXPECT_EQ(std::wstring(out), L"0123456");
  // The full text ab123456cd has ten characters; seven fit beside the closing zero, so the cut
  // falls inside the number.
  EXPECT_EQ(platform::format_wide(out, 8, L"ab%dcd", 123456), 7u);
  EXPECT_EQ(std::wstring(out), L"ab12345");
  EXPECT_EQ(platform::format_wide(out, 1, L"abc"), 0u);
  EXPECT_EQ(out[0], 0);

  std::wstring long_text(3000, L'x');
  std::wstring wide(2000, L'\0');
  // wsprintfW is given no buffer size, so the buffer must hold its limit of 1024 characters plus
  // the zero.
  EXPECT_EQ(wsprintfW(wide.data(), L"%s", long_text.c_str()), 1024);
  EXPECT_EQ(std::wstring(wide.c_str()), std::wstring(1024, L'x'));
  std::string bytes(2000, '\0');
  std::string long_bytes(3000, 'y');
  EXPECT_EQ(wsprintfA(bytes.data(), "%s!", long_bytes.c_str()), 1024);
  EXPECT_EQ(std::string(bytes.c_str()), std::string(1024, 'y'));
  EXPECT_EQ(wsprintfA(bytes.data(), "game%02d", 3), 6);
  EXPECT_STREQ(bytes.c_str(), "game03");
}

}  // namespace
