// The arguments of motion-table parts from outside: decode a document and
// read every array met with the motion value cursor, texts and integers
// alternately, past the end too.
#include "battle/act/support/motion_values.h"

#include <cstdint>
#include <cstdlib>

#include "plib/pdl.h"

namespace {

void read_arrays(const pdlValue& value, int depth) {
  if (depth > 64) return;
  if (value.is_array()) {
    plovik::battle::act::motion_values_t values(value.elements());
    const plovik::string_t fallback("-");
    for (size_t i = 0; i <= value.size(); ++i) {
      if (i % 2 == 0)
        (void)values.next_text(fallback);
      else
        (void)values.next_int(-1);
    }
    if (!values.at_end()) std::abort();
  }
  for (const pdlValue& element : value.elements()) read_arrays(element, depth + 1);
  for (const auto& [key, member] : value.members()) read_arrays(member, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  read_arrays(pdl_decode_range(data, data + size, false), 0);
  return 0;
}
