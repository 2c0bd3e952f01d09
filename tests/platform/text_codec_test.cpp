#include <gtest/gtest.h>

#include "platform/mbcs.h"
#include "platform/text_codec.h"

namespace {

struct codec_case_t {
  const char* cp932;
  const wchar_t* wide;
};

// Shift-JIS bytes and their Unicode text; 0x5C must stay a backslash and
// 0x7E a tilde (code page 932, not JIS X 0201 Roman).
TEST(TextCodec, Cp932RoundTrips) {
  const codec_case_t cases[] = {
      {"abc", L"abc"},
      {"C:\\game\\data", L"C:\\game\\data"},
      {"~", L"~"},
      {"\x82\xa0", L"\u3042"},               // HIRAGANA A
      {"\x83\x5c", L"\u30bd"},               // KATAKANA SO: trail byte 0x5C
      {"\x95\x5c\x8e\xa6", L"\u8868\u793a"},  // "display": trail 0x5C again
      {"\xb1", L"\uff71"},                   // half-width katakana
      {"\x81\x60", L"\uff5e"},               // wave dash as 932 maps it
      {"\x87\x40", L"\u2460"},               // NEC special: circled one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::cp932_to_wide(c.cp932), c.wide) << c.cp932;
    EXPECT_EQ(platform::wide_to_cp932(c.wide), c.cp932) << c.cp932;
  }
}

TEST(TextCodec, WindowsCallContract) {
  // -1 counts the terminator; a zero output size measures.
  EXPECT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, "\x82\xa0z", -1, nullptr, 0), 3);
  wchar_t out[4] = {};
  EXPECT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, "\x82\xa0z", 3, out, 4), 2);
  EXPECT_EQ(out[0], 0x3042);
  EXPECT_EQ(out[1], L'z');
  // Too small a buffer fails rather than truncating.
  EXPECT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, "abcd", 4, out, 2), 0);
  char bytes[8] = {};
  EXPECT_EQ(WideCharToMultiByte(CP_THREAD_ACP, 0, L"\u3042", 1, nullptr, 0, nullptr, nullptr), 2);
  EXPECT_EQ(WideCharToMultiByte(CP_THREAD_ACP, 0, L"\u3042", 1, bytes, 8, nullptr, nullptr), 2);
  EXPECT_EQ(std::string(bytes, 2), "\x82\xa0");
  EXPECT_EQ(GetACP(), 932u);
}

TEST(TextCodec, BadInputIsReplacedNotDropped) {
  // A lead byte with an impossible trail, a lone lead byte at the end, and
  // a character 932 cannot hold.
  EXPECT_EQ(platform::cp932_to_wide("a\x81\x20z"), L"a\u30fb z");
  EXPECT_EQ(platform::cp932_to_wide("a\x82"), L"a\u30fb");
  EXPECT_EQ(platform::wide_to_cp932(L"a\U0001F600b"), "a?b");
}

TEST(TextCodec, Utf8AndUtf16) {
  EXPECT_EQ(platform::utf8_to_wide("\xe3\x81\x82"), L"\u3042");
  EXPECT_EQ(platform::wide_to_utf8(L"\u3042"), "\xe3\x81\x82");
  EXPECT_EQ(platform::cp932_to_utf8("\x82\xa0"), "\xe3\x81\x82");
  EXPECT_EQ(platform::utf8_to_cp932("\xe3\x81\x82"), "\x82\xa0");
  const std::u16string pair = u"\U0001F600";
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(platform::utf16_to_wide(pair), L"\U0001F600");
  EXPECT_EQ(platform::wide_to_utf16(L"\U0001F600x"), u"\U0001F600x");
  EXPECT_EQ(platform::utf16_to_wide(std::u16string(1, u'\xD800')), L"\uFFFD");
}

TEST(Mbcs, StepsOverDoubleByteCharacters) {
  const char text[] = "a\x83\x5cZ\x82";
  const char* p = text;
  p = CharNextExA(CP_THREAD_ACP, p, 0);
  EXPECT_EQ(p, text + 1);
  p = CharNextExA(CP_THREAD_ACP, p, 0);
  EXPECT_EQ(p, text + 3);  // both bytes of SO
  p = CharNextExA(CP_THREAD_ACP, p, 0);
  EXPECT_EQ(p, text + 4);
  p = CharNextExA(CP_THREAD_ACP, p, 0);  // a lead byte before the terminator
  EXPECT_EQ(p, text + 5);
  EXPECT_EQ(CharNextExA(CP_THREAD_ACP, p, 0), p);  // never past the end

  char lower[] = "AB\x83\x5a\x82\x41Z";  // trail bytes that look like Z and A
  platform::mbs_lower(lower, sizeof lower - 1);
  EXPECT_STREQ(lower, "ab\x83\x5a\x82\x41z");
}

}  // namespace
