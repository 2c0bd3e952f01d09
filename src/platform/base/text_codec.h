// Code-page conversions. The game's byte text is Shift-JIS as Windows code page
// 932 defines it (glibc's "CP932": 0x5C stays a backslash), wide text is wchar_t.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/win_types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_SHIFT_JIS = 932;
constexpr UINT CP_UTF8 = 65001;

// The ANSI code page of the process and of every thread: always 932.
UINT GetACP();

// Same contract as the Windows calls (flags are ignored): a length of -1 means
// up to and including the terminating zero; an output size of 0 asks for the
// needed size; a buffer too small gives 0. Returns the count of units written.
int MultiByteToWideChar(UINT code_page, DWORD flags, const char* text, int length, wchar_t* out,
                        int out_size);
int WideCharToMultiByte(UINT code_page, DWORD flags, const wchar_t* text, int length, char* out,
                        int out_size, const char* default_char, BOOL* used_default);

namespace platform {
// Whole-string forms used where no Windows call is imitated.
std::wstring cp932_to_wide(std::string_view text);
std::string wide_to_cp932(std::wstring_view text);
std::wstring utf8_to_wide(std::string_view text);
std::string wide_to_utf8(std::wstring_view text);
std::string cp932_to_utf8(std::string_view text);
std::string utf8_to_cp932(std::string_view text);
// Windows wide text kept in files and settings is UTF-16LE.
std::wstring utf16_to_wide(std::u16string_view text);
std::u16string wide_to_utf16(std::wstring_view text);
}  // namespace platform
