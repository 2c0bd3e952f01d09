#include "platform/base/mbcs.h"

BOOL IsDBCSLeadByteEx(UINT, BYTE test_char) { return IsCp932LeadByte(test_char) ? TRUE : FALSE; }

const char* CharNextExA(WORD, const char* current, DWORD) {
  if (!current || *current == 0) return current;
  if (IsCp932LeadByte(static_cast<unsigned char>(current[0])) && current[1] != 0) return current + 2;
  return current + 1;
}

namespace platform {
namespace {
// Moves the single-byte letters `from`..`from`+25 by `shift`; a trail byte
// may look like a letter, so both bytes of a double-byte character stay.
void shift_letters(char* text, size_t length, unsigned char from, int shift) {
  for (size_t i = 0; i < length; ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (IsCp932LeadByte(b) && i + 1 < length) {
      ++i;
    } else if (b >= from && b < from + 26) {
      text[i] = static_cast<char>(b + shift);
    }
  }
}
}  // namespace

void mbs_lower(char* text, size_t length) { shift_letters(text, length, 'A', 'a' - 'A'); }
void mbs_upper(char* text, size_t length) { shift_letters(text, length, 'a', 'A' - 'a'); }
}  // namespace platform
