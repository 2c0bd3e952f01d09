// Formatting with the Windows rules, where they differ from the C library's:
// in a wide format %s and %c take wide text and a wide character while %S and
// %C take byte text (code page 932) and a byte character; %ld is 32 bits
// (long is 32 bits there); %I64d and %lld are 64 bits.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "platform/base/win_types.h"

// The wsprintf family writes at most 1,024 characters and the terminator.
int wvsprintfA(char* out, const char* format, va_list args);
int wvsprintfW(wchar_t* out, const wchar_t* format, va_list args);
int wsprintfA(char* out, const char* format, ...);
int wsprintfW(wchar_t* out, const wchar_t* format, ...);

namespace platform {
// Formats a wide text with the Windows wide rules into `capacity` characters
// (the terminator included); a longer result is cut. Returns the characters
// written without the terminator.
size_t vformat_wide(wchar_t* out, size_t capacity, const wchar_t* format, va_list args);
size_t format_wide(wchar_t* out, size_t capacity, const wchar_t* format, ...);
}  // namespace platform
