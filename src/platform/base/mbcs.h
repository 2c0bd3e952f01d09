// Double-byte character stepping and case rules of code page 932.
#pragma once

#include "platform/base/win_types.h"

// Lead bytes of code page 932: 0x81-0x9F and 0xE0-0xFC.
constexpr bool IsCp932LeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

BOOL IsDBCSLeadByteEx(UINT code_page, BYTE test_char);
// The next character after `current`: two bytes on for a lead byte followed by
// a non-zero byte, one otherwise; never steps past a terminating zero.
const char* CharNextExA(WORD code_page, const char* current, DWORD flags);

namespace platform {
// Lower-cases the single-byte letters A-Z of a 932 text in place, leaving both
// bytes of every double-byte character alone.
void mbs_lower(char* text, size_t length);
// Upper-cases the single-byte letters a-z the same way.
void mbs_upper(char* text, size_t length);
}  // namespace platform
