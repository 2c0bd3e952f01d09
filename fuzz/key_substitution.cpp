// The key-name substitution list from outside bytes: a pattern, its
// replacement and a text, separated by zero bytes and read in the ANSI code
// page. Building never throws, a refused pair leaves the list empty, and
// applying it never throws and never makes a text longer than the bound.
#include "battle/interface/key_texts/key_substitution.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_fail.h"
#include "plib/log.h"
#include "plib/string_cast.h"

namespace {

// The next part up to a zero byte (or the end).
std::wstring next_part(const uint8_t*& data, const uint8_t* end) {
  const uint8_t* start = data;
  while (data != end && *data != 0) ++data;
  std::wstring part = string_cast_t<wchar_t, char>::convert(reinterpret_cast<const char*>(start),
                                                            static_cast<int32_t>(data - start));
  if (data != end) ++data;
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  using plovik::Interface::key_substitution_t;
  const uint8_t* end = data + size;
  const std::wstring pattern = next_part(data, end);
  const std::wstring replacement = next_part(data, end);
  const std::wstring text = next_part(data, end);

  key_substitution_t list;
  const bool added = list.add(pattern, replacement);
  if (added != (list.size() == 1)) fuzz_support::fail("the list's size disagrees with the pair's answer");
  if (added && pattern.size() > key_substitution_t::kMaxPatternLength)
    fuzz_support::fail("an over-long pattern was taken");

  std::wstring result = text;
  list.apply(result);
  if (result != text && result.size() > key_substitution_t::kMaxTextLength)
    fuzz_support::fail("a substituted text passed the bound");
  if (!added && result != text) fuzz_support::fail("an empty list changed the text");
  return 0;
}
