// Item rot: the player's rot passives (kind 110: the item id that rots, the
// id it turns into, the rot step and the rot cap) first turn bag items over
// by their rot value, then advance the rot of the items still of that id.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "core/driver/driver.h"
#include "data/battle/btText.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/tables.h"
#include "plib/log.h"
#include "plib/string_cast.h"

namespace plovik::battle {
namespace item_rot_local {

using implement_t = system_t::implement_t;

constexpr int32_t kRotPassive = 110;
constexpr int32_t kRotMessage = 263;
constexpr char kRotSound[] = "ef098";

// The fields of a rot passive row.
struct rot_rule_t {
  int32_t target;  // +16
  int32_t result;  // +20
  float step;      // +32
  float cap;       // +36
  explicit rot_rule_t(data::passive_record_t row)
      : target(row.target()), result(row.value(0)), step(row.first_amount()), cap(row.second_amount()) {}
};

// The state of one rot_items call.
struct rot_pass_t {
  implement_t& battle;
  data::inventory_t& bag;
  bool changed = false;
  bool sounded = false;

  void transform(const rot_rule_t& rule) {
    for (data::item_t& item : bag) {
      if (item.id != rule.target) continue;
      const double chance = item.is_equipment() ? 0.0 : item.rot() / 100.0;
      if (!(chance >= 1.0 || (chance > 0.0 && chance > battle.ritem.next_real()))) continue;
      const data::unit_record_t record = data::find_unit_record(rule.result);
      if (!record || record.id() != rule.result) {
        // A bag entry without a record would be lost to every later check.
        LogPrintf("rot: item 0x%08X would turn into 0x%08X, which has no record; kept\n",
                  static_cast<unsigned>(item.id), static_cast<unsigned>(rule.result));
        continue;
      }
      item.id = rule.result;
      item.unit = record;
      if (item.is_identified()) announce(item);
      item.set_rot(0.0f);
      changed = true;
    }
  }

  // Equipment keeps its level in the rot field: it never rots.
  void advance(const rot_rule_t& rule) {
    for (data::item_t& item : bag) {
      if (item.id != rule.target || item.is_equipment()) continue;
      item.set_rot(std::max(1.0f, std::min(rule.step + item.rot(), rule.cap)));
    }
  }

  void announce(data::item_t& item) {
    Interface::interface_t& screen = *battle.screen;
    message_t message(kRotMessage, 0);
    message.replace_text(placeholder_item, item.display_name(), kItemColour);
    const std::shared_ptr<driver::node_t> line =
        driver::push(battle.tail_a(), screen.log(to_string_t(message.str()).to_std_string()));
    if (sounded) return;
    sounded = true;
    driver::push(line, screen.play_se(kRotSound, 1));
  }
};

}  // namespace item_rot_local
using namespace item_rot_local;

bool implement_t::rot_items() {
  const unit_ptr owner = player();
  if (!owner) return false;
  // Read before the bag changes: a changed item may drop the party's set.
  std::vector<rot_rule_t> rules;
  for (const data::passive_record_t row : owner->passives_of(kRotPassive)) rules.emplace_back(row);
  rot_pass_t pass{*this, data::bag_for_write()};
  for (const rot_rule_t& rule : rules) pass.transform(rule);
  for (const rot_rule_t& rule : rules) pass.advance(rule);
  return pass.changed;
}

}  // namespace plovik::battle
