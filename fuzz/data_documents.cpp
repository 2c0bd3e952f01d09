// The game-data document readers over decoded outside bytes: the first byte
// picks the battle configuration, the battle texts or the skill parameters,
// the rest is the document. Every value the readers hand out is touched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/queries.h"
#include "plib/log.h"
#include "plib/pdl.h"
#include "plib/string_cast.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  LogEnabled = 0;
  const pdlValue root = pdl_decode_range(data + 1, data + size, false);
  volatile double sink = 0;
  switch (data[0] % 3) {
    case 0: {
      try {
        for (const any::CAny& value : plovik::battle::config_t::build(root))
          sink = sink + plovik::battle::config_value_double(value) + plovik::battle::config_value_int(value) +
                 plovik::battle::config_value_float(value);
      } catch (const std::exception&) {
        // A root that is no array: the loader reports it and keeps no values.
      }
      break;
    }
    case 1: {
      plovik::battle::text_t texts;
      texts.parse(root);
      for (const auto& [group, members] : root.members())
        for (const auto& [id, value] : members.members()) {
          const int32_t n = std::atoi(id.c_str());
          sink = sink + texts.text_count(n) + texts.text(std::atoi(group.c_str()), n).size();
          plovik::battle::message_t message =
              plovik::battle::message_t::from_text(to_wstring(texts.text_item(2, n, 1)));
          message.replace_num(n).replace(plovik::battle::placeholder_str, L"$&$1", L"[ffffff]");
          sink = sink + static_cast<double>(message.view().size());
        }
      break;
    }
    default:
      for (const auto& [name, entry] : root.members()) {
        sink = sink + plovik::data::param_number(entry, "usage-rate", 0.5);
        const size_t count = plovik::data::deliverable_count(entry);
        for (size_t i = 0; i <= count + 1 && i < 64; ++i)
          sink = sink + plovik::data::deliverable_list(entry, i).total;
      }
      break;
  }
  return 0;
}
