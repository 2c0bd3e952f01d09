#include "platform/base/mbcs.h"

BOOL IsDBCSLeadByteEx(UINT, BYTE test_char) { return IsCp932LeadByte(test_char) ? TRUE : FALSE; }

const char* CharNextExA(WORD, const char* current, DWORD) {
  if (!current || *current == 0) return current;
  if (IsCp932LeadByte(static_cast<unsigned char>(current[0])) && current[1] != 0) return current + 2;
  return current + 1;
}

namespace platform {
void mbs_lower(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (IsCp932LeadByte(b) && i + 1 < length) {
      ++i;  // the trail byte may look like a capital letter; leave it
    } else if (b >= 'A' && b <= 'Z') {
      text[i] = static_cast<char>(b + ('a' - 'A'));
    }
  }
}
}  // namespace platform
