// The variable viewer's "_variable.esc": every name is an identifier and
// every text stays inside the input.
#include "script/host/variable_list.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const variable_entry_t& e : ParseVariableList(data, size)) {
    if (e.name.empty() || e.name.size() > size || e.comment.size() > size || e.name == "end") std::abort();
    for (char c : e.comment)
      if (c == '\r' || c == '\n') std::abort();
  }
  return 0;
}
