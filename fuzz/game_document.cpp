// The game-data document reader over outside bytes. A document it accepts
// must survive a full decode of every section, and what the game then writes
// must load again and write back to the same bytes.
#include "data/game_document.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "plib/log.h"

namespace {

// Decodes every section and marks it changed, so the next save encodes it.
void touch_everything() {
  using namespace plovik::data;
  for (section_base_t* section : sections()) section->touch();
  if (status_t* status = status_object()) {
    status->touch();
    for (auto& [id, entry] : status->entries()) status->find_entry(id)->bytes.present = false;
  }
  if (dungeon_t* dungeon = dungeon_object()) dungeon->touch();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  using namespace plovik::data;
  if (!read_game_data(std::span<const uint8_t>(data, size))) return 0;
  touch_everything();
  const std::vector<uint8_t> first = game_data_bytes();
  if (!read_game_data(first)) std::abort();
  touch_everything();
  if (game_data_bytes() != first) std::abort();
  return 0;
}
