/*
 * Checks the text helpers against expected values written out as escapes: conversion between wide
 * text and bytes, byte-order marks, trimming and line ends, then the decoding of a whole file for
 * display, which brings several of these together. Cases sit mostly in tables that one loop runs
 * through. Two rules recur: a length of -1 means the text runs to its terminator, and null text
 * gives an empty result. The last test calls a font enumeration callback directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plib/text_encoding.h"

namespace text_encoding_test {

using bytes_t = std::vector<unsigned char>;

// "日本\語" in 932: the backslash (0x5C) must stay a backslash, not a yen sign.
const std::wstring kWide = L"\u65E5\u672C\\\u8A9E";
const std::string kCp932 = "\x93\xFA\x96\x7B\\\x8C\xEA";
const std::string kUtf8 = "\xE6\x97\xA5\xE6\x9C\xAC\\\xE8\xAA\x9E";

// A length of -1 reads to the terminator; a positive one counts wide characters, not bytes, so 1
// yields the two bytes of the first character.
TEST(TextConversion, WideToCodePage932) {
  EXPECT_EQ(WideToString(kWide.c_str(), -1), kCp932);
  EXPECT_EQ(WideToString(kWide.c_str(), static_cast<int>(kWide.size())), kCp932);
  EXPECT_EQ(WideToString(kWide.c_str(), 1), "\x93\xFA");  // a length stops early
  // An explicit length carries the NUL through. The expected string needs its own length too, as
  // the literal alone would end after the a.
  EXPECT_EQ(WideToString(L"a\0b", 3), std::string("a\0b", 3));
}

// All three page values must decode the same 932 bytes alike. The length counts bytes here: 2
// covers 93 FA, one character.
TEST(TextConversion, BytesToWideByCodePage) {
  for (UINT page : {CP_THREAD_ACP, CP_ACP, CP_SHIFT_JIS}) {
    EXPECT_EQ(StringToWide(page, kCp932.c_str(), -1), kWide) << page;
    EXPECT_EQ(StringToWide(page, kCp932.c_str(), 2), L"\u65E5") << page;
  }
  EXPECT_EQ(StringToWide(CP_UTF8, kUtf8.c_str(), -1), kWide);
  EXPECT_EQ(StringToWide(CP_UTF8, kUtf8.c_str(), static_cast<int>(kUtf8.size())), kWide);
}

// Of the negative lengths tried, only -1 stands for terminated text; -2 and -7 give an empty
// result, like 0. Null comes with both -1 and a positive length, and neither may lead to a read.
TEST(TextConversion, EmptyNullAndBadLengths) {
  EXPECT_EQ(WideToString(nullptr, -1), "");
  EXPECT_EQ(WideToString(L"abc", 0), "");
  EXPECT_EQ(WideToString(L"abc", -2), "");
  EXPECT_EQ(StringToWide(CP_ACP, nullptr, 5), L"");
  EXPECT_EQ(StringToWide(CP_UTF8, "abc", 0), L"");
  EXPECT_EQ(StringToWide(CP_ACP, "abc", -7), L"");
  EXPECT_EQ(SwapUtf16ByteOrder(nullptr, -1), u"");
  EXPECT_EQ(TrimWhitespace(nullptr, -1), L"");
  EXPECT_EQ(NormalizeLineEnds(L"a\n", 0), L"");
}

TEST(TextConversion, SwapUtf16ByteOrder) {
  // The zero at index 3 separates the two calls: -1 stops after three units, 5 swaps them all,
  // zero included. 0xFEFF is swapped like any other unit and not dropped as a mark.
  const char16_t text[] = {0x0041, 0x3042, 0xFEFF, 0x0000, 0x1234};
  EXPECT_EQ(SwapUtf16ByteOrder(text, -1), (std::u16string{0x4100, 0x4230, 0xFFFE}));
  EXPECT_EQ(SwapUtf16ByteOrder(text, 5), (std::u16string{0x4100, 0x4230, 0xFFFE, 0x0000, 0x3412}));
  // Swapping twice gives the text back.
  std::u16string once = SwapUtf16ByteOrder(text, 5);
  EXPECT_EQ(SwapUtf16ByteOrder(once.data(), 5), std::u16string(text, 5));
}

TEST(TextEncoding, DetectsByteOrderMarks) {
  struct case_t {
    bytes_t bytes;
    size_t length;  // may be shorter than the bytes given
    int expected;
  };
  // FF FE opens both the UTF-16 and the UTF-32 little-endian mark, so the four-byte one has to win
  // when it fits. Rows whose length is below their byte count show that bytes past the length must
  // not complete a mark.
  const case_t cases[] = {
      {{0xFF, 0xFE, 0x41, 0x00}, 4, kTextUtf16LittleEndian},
      {{0xFF, 0xFE, 0x00, 0x00}, 4, kTextUtf32LittleEndian},
      {{0xFF, 0xFE, 0x00, 0x00}, 3, kTextUtf16LittleEndian},  // too short for UTF-32
      {{0x00, 0x00, 0xFE, 0xFF}, 4, kTextUtf32BigEndian},
      {{0x00, 0x00, 0xFE, 0xFF}, 3, kTextNoMark},
      {{0xEF, 0xBB, 0xBF, 0x41}, 4, kTextUtf8},
      {{0xEF, 0xBB, 0xBF}, 3, kTextUtf8},
      {{0xEF, 0xBB}, 2, kTextNoMark},
      {{0xEF, 0xBB, 0xBF}, 2, kTextNoMark},
      {{0xFE, 0xFF}, 2, kTextUtf16BigEndian},
      {{0xFF, 0xFE}, 2, kTextUtf16LittleEndian},
      {{0xFF, 0xFE}, 1, kTextNoMark},
      {{0x41, 0x42, 0x43, 0x44}, 4, kTextNoMark},
      {{}, 0, kTextNoMark},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes) + " length " + std::to_string(c.length));
    EXPECT_EQ(DetectTextEncoding(c.bytes.data(), c.length), c.expected);
  }
  EXPECT_EQ(DetectTextEncoding(nullptr, 4), kTextNoMark);
}

TEST(TextTrim, RemovesOnlyOuterWhiteSpace) {
  struct case_t {
    const wchar_t* text;
    const wchar_t* expected;
  };
  const case_t cases[] = {
      {L"   ", L""},
      {L"", L""},
      {L"abc", L"abc"},
      {L"  a  b\t\tc  ", L"a  b\t\tc"},
      {L"\t\r\n\v\fx\r\n", L"x"},
      {L"\u3000\u5168\u89D2\u3000", L"\u5168\u89D2"},  // ideographic blanks
      {L"\u00A0x\u2003", L"x"},
      {L"\u30FBx", L"\u30FBx"},  // a middle dot is not white space
  };
  for (const auto& c : cases) EXPECT_EQ(TrimWhitespace(c.text, -1), c.expected);
  EXPECT_EQ(TrimWhitespace(L" ab  cd", 4), L"ab");  // the length ends the text
}

TEST(TextTrim, Cp932BlanksGoByWholeCharacters) {
  struct case_t {
    std::string text;
    std::string expected;
  };
  // 81 40 is the full-width blank, but 82 40 is another character and stays whole, so trimming
  // cannot judge by the last byte alone. The a is written \x61 because a plain a after \x40 would
  // be read as one more hex digit.
  const case_t cases[] = {
      {"", ""},
      {" \t\r\n\v\f", ""},
      {"\x81\x40 \x81\x40", ""},                 // full-width blanks only
      {" \x81\x40\x61 b\x81\x40\t", "a b"},      // inner blanks stay (0x61 is a)
      {"\x81\x40\x93\xFA\x81\x40", "\x93\xFA"},  // 日 between full-width blanks
      {"\x82\x40", "\x82\x40"},                  // a trail byte 0x40 is no blank
      {"\x82 ", "\x82 "},                        // nor is a trail byte 0x20
      {"a\x81", "a\x81"},                        // a lone lead byte at the end is kept
      {" \x81\x40\x81", "\x81"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimCp932Whitespace(c.text), c.expected) << c.text;
}

TEST(TextLineEnds, EveryEndBecomesCrLf) {
  struct case_t {
    const wchar_t* text;
    const wchar_t* expected;
  };
  // CR CR LF LF holds three ends: a lone CR, a CR LF pair and a lone LF.
  const case_t cases[] = {
      {L"a\nb", L"a\r\nb"},           {L"a\rb", L"a\r\nb"},
      {L"a\r\nb", L"a\r\nb"},         {L"a\n\rb", L"a\r\n\r\nb"},  // LF CR is two ends
      {L"\r\r\n\n", L"\r\n\r\n\r\n"}, {L"\n", L"\r\n"},
      {L"end\r", L"end\r\n"},         {L"no ends", L"no ends"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeLineEnds(c.text, -1), c.expected);
  // A CR LF cut by the length leaves a lone CR.
  EXPECT_EQ(NormalizeLineEnds(L"a\r\nb", 2), L"a\r\n");
}

bytes_t concat(bytes_t a, const bytes_t& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// "あ" LF "b" CR "😀" (outside the basic plane) in each encoding.
const std::wstring kDisplayed = L"\u3042\r\nb\r\n\U0001F600";

TEST(TextFileDisplay, DecodesByMark) {
  // The last four bytes are the surrogate pair D83D DE00 for U+1F600, each unit low byte first.
  const bytes_t utf16le = {0x42, 0x30, 0x0A, 0x00, 0x62, 0x00, 0x0D, 0x00, 0x3D, 0xD8, 0x00, 0xDE};
  bytes_t utf16be;
  for (size_t i = 0; i < utf16le.size(); i += 2) {
    utf16be.push_back(utf16le[i + 1]);
    utf16be.push_back(utf16le[i]);
  }
  const bytes_t utf8 = {0xE3, 0x81, 0x82, 0x0A, 0x62, 0x0D, 0xF0, 0x9F, 0x98, 0x80};
  const bytes_t utf32le = {0x42, 0x30, 0,    0, 0x0A, 0, 0,    0,    0x62, 0,
                           0,    0,    0x0D, 0, 0,    0, 0x00, 0xF6, 0x01, 0};
  bytes_t utf32be;
  for (size_t i = 0; i < utf32le.size(); i += 4)
    utf32be.insert(utf32be.end(), {utf32le[i + 3], utf32le[i + 2], utf32le[i + 1], utf32le[i]});

  struct case_t {
    const char* name;
    bytes_t bytes;
  };
  // Every row must give the same text. In the odd-byte row the leftover 41 is half a unit and gets
  // dropped.
  const case_t cases[] = {
      {"UTF-16LE", concat({0xFF, 0xFE}, utf16le)},
      {"UTF-16BE", concat({0xFE, 0xFF}, utf16be)},
      {"UTF-16LE odd byte", concat(concat({0xFF, 0xFE}, utf16le), {0x41})},
      {"UTF-8", concat({0xEF, 0xBB, 0xBF}, utf8)},
      {"UTF-32LE", concat({0xFF, 0xFE, 0, 0}, utf32le)},
      {"UTF-32BE", concat({0, 0, 0xFE, 0xFF}, utf32be)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecodeTextFileForDisplay(c.bytes.data(), c.bytes.size()), kDisplayed) << c.name;
}

TEST(TextFileDisplay, WithoutMarkReads932) {
  const std::string file = kCp932 + "\n\r\n";
  EXPECT_EQ(DecodeTextFileForDisplay(file.data(), file.size()), kWide + L"\r\n\r\n");
  // UTF-8 without its mark is not guessed at: it is read as 932 like any file.
  EXPECT_NE(DecodeTextFileForDisplay(kUtf8.data(), kUtf8.size()), kWide);
}

TEST(TextFileDisplay, EmptyAndMarkOnly) {
  EXPECT_EQ(DecodeTextFileForDisplay(nullptr, 10), L"");
  EXPECT_EQ(DecodeTextFileForDisplay("x", 0), L"");
  // Rows are padded with zeros to four bytes, so the exact length matters: FF FE with length 4
  // would be the UTF-32 mark.
  const unsigned char marks[][4] = {{0xFF, 0xFE}, {0xFE, 0xFF}, {0xEF, 0xBB, 0xBF}};
  EXPECT_EQ(DecodeTextFileForDisplay(marks[0], 2), L"");
  EXPECT_EQ(DecodeTextFileForDisplay(marks[1], 2), L"");
  EXPECT_EQ(DecodeTextFileForDisplay(marks[2], 3), L"");
  // After the mark come 0x0000D800, a lone surrogate, and 0x7FFFFFFF, beyond the last code point
  // 0x10FFFF. Each turns into one U+FFFD.
  const unsigned char utf32_bad[] = {0xFF, 0xFE, 0, 0, 0x00, 0xD8, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(DecodeTextFileForDisplay(utf32_bad, sizeof utf32_bad), L"\uFFFD\uFFFD");
}

TEST(FontExists, CallbackRaisesTheFlagAndGoesOn) {
  // Storing it as FONTENUMPROCA makes the compiler check the signature. A nonzero return tells the
  // Windows font enumeration to go on; the flag's address travels in the LPARAM.
  FONTENUMPROCA callback = &FontExistsCallback;
  LOGFONTA font{};
  TEXTMETRICA metrics{};
  int32_t flag = 0;
  EXPECT_NE(callback(&font, &metrics, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&flag)), 0);
  EXPECT_EQ(flag, 1);
  // A second family of the same face leaves it raised.
  EXPECT_NE(callback(&font, &metrics, RASTER_FONTTYPE, reinterpret_cast<LPARAM>(&flag)), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_NE(callback(&font, &metrics, TRUETYPE_FONTTYPE, 0), 0);  // no flag: nothing written
}

}  // namespace
