// Text helpers for files shown in standard controls: byte and wide text
// conversions, byte-order marks, UTF-16 byte swapping, trimming, line ends;
// and the font-family callback that tells whether a face is installed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/gdi_font_types.h"
#include "platform/base/text_codec.h"
#include "platform/base/win_types.h"

// Lengths: a null text or a length of 0 gives an empty result, -1 means up to
// the terminating zero (which is not part of the result); any other negative
// length is refused the same way as 0.

// Wide text to the thread's ANSI code page (932).
std::string WideToString(const wchar_t* text, int length);
std::string WideToString(std::wstring_view text);

// Bytes of a code page to wide text. CP_UTF8 reads UTF-8; CP_ACP,
// CP_THREAD_ACP and every other page read 932, the only ANSI page here.
std::wstring StringToWide(UINT code_page, const char* text, int length);
std::wstring StringToWide(UINT code_page, std::string_view text);

// UTF-16 units with their two bytes exchanged: big-endian text to
// little-endian and back.
std::u16string SwapUtf16ByteOrder(const char16_t* text, int length);

// The byte-order mark at the start of a text file. Longer marks are tested
// first, so FF FE 00 00 is UTF-32 and not UTF-16.
enum text_encoding_t : int {
  kTextNoMark = 0,
  kTextUtf32BigEndian = 1,
  kTextUtf32LittleEndian = 2,
  kTextUtf16BigEndian = 3,
  kTextUtf16LittleEndian = 4,
  kTextUtf8 = 5,
};
int DetectTextEncoding(const void* bytes, size_t length);

// Leading and trailing white space removed; inner runs are kept. White space
// is the Unicode set (tab to carriage return, blank, no-break and ideographic
// blanks, line and paragraph separators ...).
std::wstring TrimWhitespace(const wchar_t* text, int length);
std::wstring TrimWhitespace(std::wstring_view text);

// A code-page 932 byte text without its leading and trailing white space:
// the ASCII blank, tab to carriage return and the full-width blank 0x81 0x40.
// The text is read by whole characters, so the trail byte of a double-byte
// character is never taken for a blank of its own (0x81 0x40 is one blank,
// 0x82 0x40 no blank at all).
std::string_view TrimCp932Whitespace(std::string_view text);

// Every line end (CR LF, a lone CR or a lone LF) made CR LF, as multi-line
// edit controls require.
std::wstring NormalizeLineEnds(const wchar_t* text, int length);
std::wstring NormalizeLineEnds(std::wstring_view text);

// A text file's bytes as wide text for an edit control: decoded by its
// byte-order mark (UTF-16 either order, UTF-8, UTF-32 either order), or as
// 932 without one; the mark itself is dropped and line ends are normalised.
std::wstring DecodeTextFileForDisplay(const void* bytes, size_t size);

// Font-family enumeration callback: sets the int32 flag whose address is the
// user value to 1 and goes on. Clear the flag, enumerate one face name, read
// the flag.
int FontExistsCallback(const LOGFONTA* log_font, const TEXTMETRICA* metrics, DWORD font_type, LPARAM user);
