// The state dump of the developer console's "log" word: the bag items that
// count for the player, the units, the floor objects, the grid, the floor's
// drop tables and the message log, collected in a buffer that is handed to
// the log whenever it grows past its size.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/scene/floor_log.h"
#include "battle/scene/main.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/litem.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_points.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_types.h"
#include "battle/unit/valet_unit.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "plib/log.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {

namespace console_dump_local {

// Writes a text picture of the battle to the log. write_state_dump fixes the order of the sections
// and passes one dump_buffer_t to the helpers, which write into its stream and close each line
// with end_line, where the buffer may empty itself into the log. Units and objects are sorted
// through lists of pointers, so the battle's own containers keep their order. The grid bypasses
// the buffer, which is why the buffer must be flushed before it.
constexpr const char* kRule = "-------------------------";
// Tested only at the end of a line, so a piece handed to the log can be longer than this by part
// of its last line.
constexpr size_t kBufferLimit = 16383;
constexpr size_t kTableLineLimit = 151;
constexpr uint32_t kPassiveItemFlag = 0x40;

// The dump's text, handed to the log once it holds more than its limit and
// at the end.
class dump_buffer_t {
 public:
  // The stream is shared by all sections. Text written here must be closed with end_line, or the
  // next section continues on the same line and the size isn't tested.
  std::ostringstream& line() { return text_; }
  void end_line() {
    text_ << "\r\n";
    // tellp is the number of characters since the last flush, because setting an empty string puts
    // the write position back to 0.
    if (text_.tellp() > static_cast<std::streamoff>(kBufferLimit)) flush();
  }
  void flush() {
    const std::string text = text_.str();
    // With the log off the text is dropped, but the buffer is still emptied below, so it can't
    // grow through a long dump.
    if (!text.empty() && LogEnabled) AppendLogText(text.c_str());
    text_.str(std::string());
  }

 private:
  std::ostringstream text_;
};

void write_cell(std::ostream& out, int32_t x, int32_t z) { out << '(' << x << ',' << z << ')'; }

const char* exit_name(int32_t code) {
  // The codes have the top bit set and are negative as int32_t, so they are compared as unsigned.
  // Null tells the caller to print the number instead.
  switch (static_cast<uint32_t>(code)) {
    case 0x80000001u:
      return " next";
    case 0x80000002u:
      return " skip";
    case 0x80000003u:
      return " exit";
    case 0x80000005u:
      return " exit2";
    case 0x80000007u:
      return " retreat";
    case 0x80000008u:
      return " rescue";
    default:
      return nullptr;
  }
}

const char* valet_state_name(const unit::valet_unit_t& valet) {
  // The unit's own dead flag goes before the stored state: a dead valet whose record says party is
  // listed as dead.
  if (valet.dead) return " dead";
  switch (data::valet_state(valet.valet_id)) {
    case 0:
      return " ungained";
    case 1:
      return " exist";
    case 2:
      return " party";
    case 3:
      return " active";
    default:
      return " unknown";
  }
}

// Sorting rank of a unit: the player, the valets by turn order, the others.
struct unit_key_t {
  int32_t group;
  int64_t order;
  int32_t record;
  int32_t id;
  bool operator<(const unit_key_t& o) const {
    // Compares field by field from the left; the id comes last, so units of the same group, order
    // and record still get a fixed place.
    return std::tie(group, order, record, id) < std::tie(o.group, o.order, o.record, o.id);
  }
};

void unit_line(std::ostream& out, unit::unit_t& unit) {
  // The position printed is the x0, y0 corner of the area, also for a unit that covers more than
  // one cell.
  const h_rect_t<int>& at = unit.area();
  out << unit.debug_name().c_str() << " Pos:";
  write_cell(out, at.x0, at.y0);
  out << ',' << direction_name(unit.dir) << " Lv:" << unit.level() << " HP:" << unit.shown_hp() << '/'
      << unit.max_hp();
  // Null for units that aren't valets; it is used again at the end of the line for the state name.
  auto* valet = dynamic_cast<unit::valet_unit_t*>(&unit);
  if (unit.is_player()) {
    out << " MP:" << unit::player_mp() << '/' << unit::player_max_mp() << " TP:" << unit::player_tp()
        << " DP:" << unit::player_dp_capped(unit) << '/' << unit::player_max_dp(unit);
  } else if (valet) {
    out << " order:" << valet->order;
  }
  auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&unit);
  // The item label is left out when there is nothing to list, while the condition and history
  // labels are printed even when empty.
  if (enemy && !enemy->state().items.empty()) {
    out << " item:";
    const char* separator = "";
    for (const data::item_t& item : enemy->state().items) {
      out << separator << data::game_id_name(item.id).c_str();
      separator = ",";
    }
  }
  out << " condition:";
  // Empty before the first name and a comma afterwards, so two names come out as "a,b" with no
  // comma at either end.
  const char* separator = "";
  for (const int32_t id : unit.passive_ids()) {
    out << separator << data::game_id_name(id).c_str();
    separator = ",";
  }
  out << " history:";
  separator = "";
  // The fallback is an empty list, which leaves the history label with nothing after it.
  for (const int32_t cell : call_or(rules_table().remembered_cells, std::vector<int32_t>{}, unit)) {
    const grid_point_t at = stratum::cell_point(stratum::grid_no{cell});
    out << separator;
    write_cell(out, at.x, at.y);
    separator = ",";
  }
  // The player's money is a script variable and is printed even at 0. An enemy's is an optional
  // amount it carries, and none or 0 prints nothing.
  if (unit.is_player())
    out << " Money:" << data::get_ivalue(data::kMoney);
  else if (const int32_t money = enemy ? enemy->state().carried.value_or(0) : 0; money != 0)
    out << " Money:" << money;
  // Both bits can be set at once, which prints " mutant(f)(i)".
  if (unit.type & (unit::type_word::kMutant | unit::type_word::kMutant2)) {
    out << " mutant";
    if (unit.type & unit::type_word::kMutant) out << "(f)";
    if (unit.type & unit::type_word::kMutant2) out << "(i)";
  }
  if (unit.type & unit::type_word::kBoss) out << " boss";
  if (valet) out << valet_state_name(*valet);
}

void unit_lines(dump_buffer_t& dump, system_t::implement_t& battle) {
  std::vector<std::pair<unit_key_t, unit::unit_t*>> sorted;
  for (const auto& [id, unit] : battle.units) {
    if (!unit) continue;
    // Starts as one of the other units, group 2 with order 0. A valet of order 1 becomes group 1
    // and so stands before them, whatever its order is.
    unit_key_t key{2, 0, unit->race_id(), static_cast<int32_t>(unit->id())};
    if (unit->is_player())
      key.group = 0;
    else if (auto* valet = dynamic_cast<unit::valet_unit_t*>(unit.get()))
      key.group = 1, key.order = valet->order;
    sorted.emplace_back(key, unit.get());
  }
  // Only the keys are compared, so the addresses of the units never decide the order.
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, unit] : sorted) {
    unit_line(dump.line(), *unit);
    dump.end_line();
  }
}

bool object_less(unit::lower_t& a, unit::lower_t& b) {
  if (a.race_id() != b.race_id()) return a.race_id() < b.race_id();
  auto* ia = dynamic_cast<unit::litem_t*>(&a);
  auto* ib = dynamic_cast<unit::litem_t*>(&b);
  // These keys apply only when both objects are items; other pairs of the same race go straight to
  // the id. The names are built last, after the ids and flag words have tied.
  if (ia && ib) {
    if (ia->item.id != ib->item.id) return ia->item.id < ib->item.id;
    if (ia->item.flag_word() != ib->item.flag_word()) return ia->item.flag_word() < ib->item.flag_word();
    const std::string na = ia->debug_name().to_std_string(), nb = ib->debug_name().to_std_string();
    if (na != nb) return na < nb;
  }
  return a.id() < b.id();
}

void object_lines(dump_buffer_t& dump, system_t::implement_t& battle) {
  std::vector<unit::lower_t*> objects;
  for (const auto& entry : battle.lowers.entries())
    if (auto* object = dynamic_cast<unit::lower_t*>(entry.object.get())) objects.push_back(object);
  std::sort(objects.begin(), objects.end(),
            [](unit::lower_t* a, unit::lower_t* b) { return object_less(*a, *b); });
  // unique drops only neighbours, so it relies on the sort above to bring repeated pointers to one
  // object together.
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
  for (unit::lower_t* object : objects) {
    std::ostream& out = dump.line();
    out << object->debug_name().c_str() << " Pos:";
    write_cell(out, *object->x, *object->z);
    if (const auto* trap = dynamic_cast<unit::ltrap_t*>(object)) {
      // A trap number without a name is printed in hex. The stream is set back to decimal at once,
      // because later lines use the same stream and a flush doesn't reset its format.
      if (const char* name = exit_name(trap->no))
        out << name;
      else
        out << " no:" << std::hex << trap->no << std::dec;
      if (trap->limited()) out << " remain:" << trap->rem;
      if (!trap->ext) out << " hide";
    }
    dump.end_line();
  }
}

// One table's names after its title, a line written once it is long enough.
void table_lines(dump_buffer_t& dump, const char* title, const std::vector<int32_t>& fixed,
                 const data::weighted_list_t& weighted) {
  std::string line = title;
  auto add = [&](int32_t id) {
    line += ' ';
    line += data::game_id_name(id).c_str();
    // Tested after a name has been added, so a line may run past the limit but no name is cut. The
    // lines that follow start with the space before the next name and don't repeat the title.
    if (line.size() >= kTableLineLimit) {
      dump.line() << line;
      dump.end_line();
      line.clear();
    }
  };
  for (const int32_t id : fixed) add(id);
  for (const data::weighted_entry_t& entry : weighted.entries)
    if (entry.weight > 0) add(entry.id);
  // An empty table still gets a line with its title, while a last name that filled its line leaves
  // no blank one behind.
  if (!line.empty()) {
    dump.line() << line;
    dump.end_line();
  }
}

}  // namespace console_dump_local

void main_t::write_state_dump() {
  console_dump_local::dump_buffer_t dump;
  system_t::implement_t& battle = *system;
  const auto player = battle.player();

  dump.line() << console_dump_local::kRule;
  dump.end_line();
  // 0 stands for no player; then only the item flag decides which bag items are listed.
  const int32_t wearer = player ? player->race_id() : 0;
  for (const data::item_t& item : data::bag()) {
    // Either reason is enough: the unit record carries the flag 0x40, or the item's owner is the
    // player's race id.
    const bool counts = (item.unit && (item.unit.item_flags() & console_dump_local::kPassiveItemFlag)) ||
                        (wearer != 0 && item.owner() == wearer);
    if (!counts) continue;
    // The text is made from a copy, so the bag's own item isn't touched by the dump.
    data::item_t copy = item;
    dump.line() << copy.long_text(false).c_str();
    dump.end_line();
  }
  dump.line() << console_dump_local::kRule;
  dump.end_line();

  console_dump_local::unit_lines(dump, battle);
  console_dump_local::object_lines(dump, battle);

  dump.line() << console_dump_local::kRule;
  dump.end_line();
  // The grid goes to the log by itself: what the buffer holds goes first.
  dump.flush();
  if (battle.stratum) stratum::log_grid(*battle.stratum);
  // The buffer was emptied before the grid, so this rule lands behind it in the log.
  dump.line() << console_dump_local::kRule;
  dump.end_line();

  // Read once, so that all the tables below are for the same drop level; the maze rank matters
  // only to the stoppers.
  const int32_t level = battle.drop_level();
  const int32_t maze = data::floor_context().maze_rank;
  console_dump_local::table_lines(dump, "item", data::fixed_items(level), data::take_weighted_list(level));
  // The floor's other drop table: the units it may bring in.
  console_dump_local::table_lines(dump, "extra", data::drop_ids(data::drop_kind_t::units, level),
                                  data::weighted_drops(data::drop_kind_t::units, level));
  console_dump_local::table_lines(dump, "trap", data::fixed_traps(level), data::weighted_traps(level));
  console_dump_local::table_lines(dump, "stopper", data::fixed_stoppers(level, maze),
                                  data::weighted_stoppers(level, maze));

  if (screen) {
    for (const std::string& text : screen->message_lines()) {
      dump.line() << text;
      dump.end_line();
    }
  }
  dump.line() << console_dump_local::kRule;
  dump.end_line();
  // Whatever is still below the limit goes out here. The buffer has no destructor that would do
  // it, so text without this call would be lost.
  dump.flush();
}

}  // namespace plovik::battle
