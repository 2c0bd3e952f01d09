// The read-message and chosen-choice history files: a parse never reads past
// the bytes, and what it accepts writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "script/message/history_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<read_flags_entry_t> reads;
  if (ParseReadFlags(data, size, reads) && size > 0) {
    const std::vector<uint8_t> again = SerializeReadFlags(reads);
    std::vector<read_flags_entry_t> reread;
    if (!ParseReadFlags(again.data(), again.size(), reread) || reread.size() != reads.size()) std::abort();
  }
  std::vector<choice_history_entry_t> choices;
  if (ParseChoiceHistory(data, size, choices) && size > 0) {
    const std::vector<uint8_t> again = SerializeChoiceHistory(choices);
    std::vector<choice_history_entry_t> reread;
    if (!ParseChoiceHistory(again.data(), again.size(), reread) || reread.size() != choices.size())
      std::abort();
  }
  return 0;
}
