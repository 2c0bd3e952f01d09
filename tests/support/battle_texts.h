// Puts chosen battle texts in place of the "btText" file: group -> id ->
// the text, or the text followed by its list entries.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/battle/btText.h"
#include "plib/pdl.h"

namespace test_support {

using battle_texts_t = std::map<int32_t, std::map<int32_t, std::vector<std::string>>>;

inline void set_battle_texts(const battle_texts_t& groups) {
  pdlWriter writer(pdlWriter::object_root);
  for (const auto& [group, entries] : groups) {
    auto inner = writer.open_keyed_object(std::to_string(group));
    for (const auto& [id, texts] : entries) {
      auto list = inner.open_keyed_array(std::to_string(id));
      for (const std::string& text : texts) list.put_string(text);
    }
  }
  const std::vector<uint8_t> bytes = writer.finish();
  plovik::battle::texts().reset();
  plovik::battle::texts().parse(pdl_decode_range(bytes, false));
}

}  // namespace test_support
