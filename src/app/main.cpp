// The program's entry. Start-up grows here as the shell is built; for now it
// checks that the base library's pieces it relies on work, and exits.
#include <cstdio>

#include "plib/basic_string.h"
#include "plib/string_cast.h"

int main() {
  const plovik::basic_string_t<char> title("ostrawen_9");
  const std::wstring wide = to_wstring(title);
  if (wide.size() != static_cast<size_t>(title.length())) {
    std::fprintf(stderr, "ostrawen_9: text conversion is not available\n");
    return 1;
  }
  std::printf("%s: base library ready\n", title.c_str());
  return 0;
}
