#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/base/mbcs.h"
#include "platform/base/text_codec.h"

namespace text_codec_test {

// The system's CP932 converter over a whole text, a bad sequence replaced by
// KATAKANA MIDDLE DOT: a lead byte with a trail byte of the valid range drops
// both bytes, any other bad byte only itself.
std::wstring iconv_cp932(const std::string& text) {
  iconv_t cd = iconv_open("WCHAR_T", "CP932");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::wstring out(text.size() + 1, L'\0');
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* dst = reinterpret_cast<char*>(out.data());
  size_t out_left = out.size() * sizeof(wchar_t);
  while (in_left > 0) {
    if (iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;
    const auto b = static_cast<unsigned char>(in[0]);
    size_t skip = 1;
    if (IsCp932LeadByte(b) && in_left > 1) {
      const auto t = static_cast<unsigned char>(in[1]);
      if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) skip = 2;
    }
    *reinterpret_cast<wchar_t*>(dst) = 0x30FB;
    dst += sizeof(wchar_t);
    out_left -= sizeof(wchar_t);
    in += skip;
    in_left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  out.resize(out.size() - out_left / sizeof(wchar_t));
  return out;
}

// Both whole-text entries and the Windows call (measured, then converted
// into a buffer of exactly that size and into one a character short).
void expect_decodes_as_iconv(const std::string& text) {
  const std::wstring expected = iconv_cp932(text);
  EXPECT_EQ(platform::cp932_to_wide(text), expected);
  const int length = static_cast<int>(text.size());
  ASSERT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), length, nullptr, 0),
            static_cast<int>(expected.size()));
  std::vector<wchar_t> out(expected.size() + 1, L'#');
  EXPECT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), length, out.data(),
                                static_cast<int>(expected.size())),
            static_cast<int>(expected.size()));
  EXPECT_EQ(std::wstring(out.data(), expected.size()), expected);
  EXPECT_EQ(out[expected.size()], L'#');  // nothing written past the size given
  if (expected.size() > 1) {              // (a size of 0 would measure)
    EXPECT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), length, out.data(),
                                  static_cast<int>(expected.size()) - 1),
              0);
  }
}

TEST(TextCodec, EveryByteAndBytePairDecodesAsTheSystemConverter) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    expect_decodes_as_iconv(std::string(1, static_cast<char>(b)));
    for (int t = 0; t < 256; ++t) {
      const std::string pair{static_cast<char>(b), static_cast<char>(t)};
      ASSERT_EQ(platform::cp932_to_wide(pair), iconv_cp932(pair)) << b << " " << t;
    }
  }
}

TEST(TextCodec, LongMixedTextDecodesAsTheSystemConverter) {
  // Every valid double-byte character once, then a long run mixing them with
  // ASCII, half-width katakana, line breaks, stray and truncated bytes.
  std::vector<std::string> valid;
  std::string text;
  for (int b = 0x81; b <= 0xFC; ++b)
    for (int t = 0x40; t <= 0xFC; ++t) {
      const std::string pair{static_cast<char>(b), static_cast<char>(t)};
      const std::wstring wide = iconv_cp932(pair);
      if (wide.size() == 1 && wide[0] != 0x30FB) valid.push_back(pair);
    }
  ASSERT_GT(valid.size(), 7000u);
  for (const std::string& c : valid) text += c;
  uint32_t seed = 932;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  while (text.size() < (4u << 20)) {
    const uint32_t kind = next() % 100;
    if (kind < 60) {
      text += valid[next() % valid.size()];
    } else if (kind < 85) {
      text += static_cast<char>(0x20 + next() % 95);
    } else if (kind < 92) {
      text += static_cast<char>(0xA1 + next() % 63);
    } else if (kind < 97) {
      text += "\r\n";
    } else {
      text += static_cast<char>(next() & 0xFF);
    }
  }
  text += '\x88';  // a lead byte at the very end
  expect_decodes_as_iconv(text);
  expect_decodes_as_iconv(text.substr(0, text.size() - 1));
  // A long run of ASCII first (decoded without the table), then the rest.
  expect_decodes_as_iconv(std::string(300, 'a') + text.substr(0, 4096));
}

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
      {"\x82\xa0", L"\u3042"},                // HIRAGANA A
      {"\x83\x5c", L"\u30bd"},                // KATAKANA SO: trail byte 0x5C
      {"\x95\x5c\x8e\xa6", L"\u8868\u793a"},  // "display": trail 0x5C again
      {"\xb1", L"\uff71"},                    // half-width katakana
      {"\x81\x60", L"\uff5e"},                // wave dash as 932 maps it
      {"\x87\x40", L"\u2460"},                // NEC special: circled one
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
