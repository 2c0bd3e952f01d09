// The motion table of the process: read from "btMotion" on first use and
// dropped by the game data's reset; the lookup by motion and race, and the
// making of a row's parts.
#include "battle/act/motion/motion_table.h"

#include <optional>
#include <utility>

#include "battle/act/motion/kinds.h"
#include "data/log_line.h"
#include "plib/file_load.h"
#include "plib/pdl.h"
#include "plib/resource_path.h"

namespace plovik::battle::act {

namespace {

constexpr const char* kSource = "battle\\btMotion";

std::optional<motion_table_t>& cached_table() {
  static std::optional<motion_table_t> table;
  return table;
}

// A missing file is no error (actions then play without parts), so the probe
// runs with the log off; a damaged one is refused with one line.
motion_table_t read_table() {
  const loaded_file_t file = LoadFileQuietly(GetResourcePath(RESOURCE_FOLDER::DATA, string_t("btMotion")));
  if (file.size() == 0) return {};
  pdl_status_t status = pdl_status_t::ok;
  const pdlValue root = pdl_decode_range(file.begin(), file.end(), false, &status);
  if (status != pdl_status_t::ok) {
    data::log_line_t(kSource, 1, false) << "damaged motion table: " << pdl_status_text(status);
    return {};
  }
  motion_read_t read = read_motion_document(root);
  if (read.faults > 0)
    data::log_line_t(kSource, 1, false)
        << "damaged motion table: " << read.faults << " malformed part" << (read.faults == 1 ? "" : "s")
        << " skipped, the first: " << read.first_fault;
  return std::move(read.table);
}

}  // namespace

const motion_table_t& motion_table() {
  std::optional<motion_table_t>& table = cached_table();
  if (!table) table = read_table();
  return *table;
}

void free_motion_table() { cached_table().reset(); }

const motion_t* find_motion(int32_t id, int32_t race) {
  const motion_table_t& table = motion_table();
  auto it = table.find({id, race});
  if (it == table.end()) it = table.find({id, 0});
  return it == table.end() ? nullptr : &it->second;
}

bool build_act_parts(motion_t& row, part_times_t& list, int32_t kind, int32_t selector, motion_values_t& args,
                     int32_t flags, double time) {
  std::shared_ptr<part_t> part = make_part(kind, args, flags);
  if (!part) return false;
  row.moves_user = row.moves_user || part->moves_actor();
  row.has_damage = row.has_damage || part->is_damage();
  row.has_valet_flash = row.has_valet_flash || part->is_valet_flash();
  list[selector][time].push_back(std::move(part));
  return true;
}

}  // namespace plovik::battle::act
