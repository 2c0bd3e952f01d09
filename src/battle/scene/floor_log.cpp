// The floor log lines and the position texts of the debug overlay.
#include "battle/scene/floor_log.h"

#include <cmath>
#include <ostream>
#include <sstream>

#include "battle/mode/battle_mode.h"
#include "battle/scene/main.h"
#include "data/queries.h"
#include "data/records.h"
#include "plib/logstream.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle {

namespace floor_log_local {

// These masks apply to the upper half of a floor word, where the record's flags sit above the type
// byte: 0x400 here is bit 0x04 of the flags.
constexpr uint32_t kNoRest = 0x400;
constexpr uint32_t kPreRest = 0x1000;
constexpr uint32_t kPreBoss = 0x200;
constexpr uint32_t kLast = 0x100;
constexpr uint32_t kAllLast = 0x800;
// The grid's border: the texts count cells from inside it.
constexpr int32_t kBorder = 2;
constexpr float kDegreesPerRadian = 57.29578f;

// Flushes after every line, so a finished line does not stay behind in the stream's buffer.
void end_log_line() {
  logstream& log = get_logstream();
  log << "\r\n";
  log.flush();
}

}  // namespace floor_log_local

// Indexes run clockwise from north, so 2 is "East". -1 stands for no direction, and other values
// out of range are printed as numbers, which keeps a bad index visible.
std::string direction_name(int32_t direction) {
  static const char* const kNames[] = {"North", "NE", "East", "SE", "South", "SW", "West", "NW"};
  if (direction >= 0 && direction < 8) return kNames[direction];
  if (direction == -1) return "Unknown";
  return std::to_string(direction);
}

// Packs the number into the low 16 bits, the type into the next 8 and the flags into the top 8.
// Number 12, type 3 and flags 0x01 give 0x0103000C, which log_floor prints as "floor:12" and
// "type:boss:last". The number has to fit in 16 bits, or it would spill into the type.
uint32_t floor_words_of(const data::floor_record_t& record) {
  const uint32_t type =
      static_cast<uint32_t>(record.floor_type()) | (static_cast<uint32_t>(record.flags()) << 8);
  return static_cast<uint32_t>(record.number()) | (type << 16);
}

// Expects the layout built by floor_words_of. A null prefix also leaves out the tab. The flags are
// tested one by one, so several suffixes can follow a single type.
void log_floor(std::ostream& out, const char* prefix, int32_t serial, int32_t level, uint32_t floor_words) {
  static const char* const kTypes[] = {"normal", "monster", "rest", "boss", "event", "rescue"};
  if (prefix) out << prefix << '\t';
  const uint32_t type = floor_words >> 16;
  const uint32_t type_byte = type & 0xFF;
  out << "serial:" << serial << " floor:" << (floor_words & 0xFFFF) << " level:" << level << " type:";
  // A type beyond the table is shown as its number in brackets, such as "(7)", instead of reading
  // past the names.
  if (type_byte < 6)
    out << kTypes[type_byte];
  else
    out << '(' << type_byte << ')';
  if (type & floor_log_local::kNoRest) out << ":no_rest";
  if (type & floor_log_local::kPreRest) out << ":pre_rest";
  if (type & floor_log_local::kPreBoss) out << ":pre_boss";
  if (type & floor_log_local::kLast) out << ":last";
  if (type & floor_log_local::kAllLast) out << ":all_last";
}

// Without a floor, just the prefix is written, and without the tab. The parts after the style
// appear only when they have a value, except "difficulty:", whose label stays even if no name
// follows.
void describe_current_floor(std::ostream& out, system_t::implement_t& battle, const char* prefix) {
  if (!battle.floor) {
    if (prefix) out << prefix;
    return;
  }
  const floor_state_t& floor = *battle.floor;
  // The state word is read in the same packed form as a record's floor word.
  log_floor(out, prefix, floor.serial, floor.level, floor.state_word);
  out << " style:" << data::dungeon_mode_name(floor.mode).c_str();
  if (const data::floor_record_t items = battle.floor_variant(false)) out << " item:" << items.id();
  if (const data::floor_record_t traps = battle.floor_variant(true)) out << " trap:" << traps.id();
  const data::floor_context_t& context = data::floor_context();
  if (context.maze_rank > 0) {
    out << " maze_like:" << context.maze_rank;
    if (context.floor_option != 0) out << ':' << context.floor_option;
  }
  out << " difficulty:";
  if (battle.difficulty) out << battle.difficulty.name();
}

void log_floor_after(const data::floor_record_t& record) {
  std::ostringstream line;
  log_floor(line, "after ", record.serial(), record.level(), floor_words_of(record));
  get_logstream() << line.str();
  floor_log_local::end_log_line();
}

// The line is built in a string stream first and handed to the log as one piece, so number
// formatting set on the log stream does not affect it.
void log_current_floor(system_t::implement_t& battle, const char* prefix) {
  std::ostringstream line;
  describe_current_floor(line, battle, prefix);
  get_logstream() << line.str();
  floor_log_local::end_log_line();
}

// Captured wins over inside, and only the capitals tell them apart: "On Screen" is captured, "on
// screen" merely inside. Like the two functions below, it needs the cursor to exist already;
// facing_input creates it when missing.
std::string pointer_state_text(const main_t& main) {
  std::ostringstream out;
  const floor_cursor_t& c = *main.cursor;
  out << (c.captured ? "On Screen" : c.inside ? "on screen" : "OffScreen");
  out << " world(" << c.world_x << ',' << c.world_y << ',' << c.world_z << ')';
  out << " screen(" << c.screen_x << ',' << c.screen_y << ')';
  return out.str();
}

std::string pointer_float_text(const main_t& main) {
  std::ostringstream out;
  const floor_cursor_t& c = *main.cursor;
  const int32_t index = stratum::cell_index_of({c.grid_x, c.grid_z});
  // The same position is given twice: from inside the border, then in raw grid units with the cell
  // index. A raw 5 reads as 3 in the first pair.
  out << "grid(" << c.grid_x - floor_log_local::kBorder << ',' << c.grid_z - floor_log_local::kBorder << ')';
  out << " internal(" << c.grid_x << ',' << c.grid_z << ':' << index << ')';
  out << " offset(" << c.off_x << ',' << c.off_z << ')';
  out << " dir(" << c.angle * floor_log_local::kDegreesPerRadian << ')';
  return out.str();
}

std::string pointer_cell_text(const main_t& main) {
  std::ostringstream out;
  const floor_cursor_t& c = *main.cursor;
  // The unset cell is printed as it is, not moved by the border.
  auto inner = [](int32_t v) { return v == floor_cursor_t::kUnset ? v : v - floor_log_local::kBorder; };
  out << "grid(" << inner(c.cell_x) << ',' << inner(c.cell_z) << ')';
  // The index comes from the raw cell, not from the shifted pair printed before it.
  out << " internal(" << c.cell_x << ',' << c.cell_z << ':' << stratum::cell_index({c.cell_x, c.cell_z})
      << ')';
  out << " offset(" << c.off_cell_x << ',' << c.off_cell_z << ')';
  out << " dir(" << direction_name(c.dir) << ')';
  const system_t::implement_t& battle = *main.system;
  out << " turn(" << battle.turn << ':' << battle.step_no << ':' << battle.player_turns << ')';
  return out.str();
}

}  // namespace plovik::battle
