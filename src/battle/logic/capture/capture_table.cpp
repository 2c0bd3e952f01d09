// The capture table: loaded on first use through the game data's table
// descriptor (which keeps records of equal race in file order), searched by
// bisection, dropped with the other master tables.
#include "battle/logic/capture/capture_kinds.h"
#include "data/log_line.h"
#include "data/tables.h"

namespace plovik::battle::logic {

void load_capture_table() {
  data::table_t& table = data::get_table(data::table_id::capture);
  table.load();
  // A body that does not end on a record boundary is no capture table: its
  // records cannot be trusted, so none are used.
  if (table.stray_bytes != 0) {
    data::log_line_t("battle\\btCapture", 0, false)
        << "btCapture is damaged: " << table.stray_bytes << " bytes after the last whole record of "
        << data::capture_layout::size << ". no records are used.";
    table.discard();
  }
}

data::capture_record_t find_capture_record(data::unit_record_t kind) {
  if (!kind) return {};
  data::table_t& table = data::get_table(data::table_id::capture);
  if (table.stale) load_capture_table();
  // The first record not below the race, taken only when it is that race.
  return data::capture_record_t(table.find(kind.id()));
}

}  // namespace plovik::battle::logic
