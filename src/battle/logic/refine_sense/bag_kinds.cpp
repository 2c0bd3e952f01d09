// Codes 14, 15 and 18: refining a worn piece, appending to the worn weapons,
// and burning one item of the bag.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "battle/logic/level_curse/kind_lines.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/refine_sense/refine_sense_kinds.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/resolve/dungeon_draws.h"
#include "battle/logic/support/weighted_pick.h"
#include "battle/rules/use.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/passive_set.h"
#include "data/random.h"
#include "plib/saturate.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace bag_kinds_local {

// Applies three row effects to the bag, each in a before_compute pass that reads the row's
// parameters and adds its message lines to the act. Refining and appending act on worn pieces
// whose owner equals the user's race_id, and refresh the passives once a piece has changed.
// Burning gathers the burnable stacks by item id, drops the group the use must spare, and draws
// one stack weighted by its count. Its chance and its pick both work on the dungeon's
// cremation_state, so the order of the two draws is part of the result.
enum message_id : int32_t {
  kSealedByAppend = 104,
  kCremated = 110,
  kRefined = 132,
  kSpecialAppended = 133,
  kAppended = 134,
};
constexpr uint32_t kRefineCapConfig = 9;
constexpr int32_t kRefineCapDefault = 99;
constexpr uint8_t kCrematorPlayerBit = 0x01;
// The category of the bag's items that fire can burn.
constexpr int32_t kBurnableCategory = 0x21000062;

// A missing user or unit gives 0, which worn_by_wearer rejects, so no piece then matches.
int32_t bag_kind_wearer(const participant_t* user) {
  return user && user->unit_ptr ? user->unit_ptr->race_id() : 0;
}

bool worn_by_wearer(const data::item_t& item, int32_t wearer) {
  return wearer != 0 && item.is_worn() && item.owner() == wearer;
}

// One item id's burnable pieces: their stacks and the pieces they hold together.
struct burnable_group_t {
  double total = 0.0;
  std::vector<weighted_entry_t<data::item_t*>> stacks;
};

// The groups hold pointers into the bag, so the bag must not change between this call and the last
// use of a picked stack.
std::map<int32_t, burnable_group_t> burnable_groups(data::inventory_t& bag) {
  std::map<int32_t, burnable_group_t> groups;
  for (data::item_t& item : bag) {
    if (item.is_equipment() || !item.unit || item.unit.category() != kBurnableCategory) continue;
    if (item.count() < 1) continue;
    burnable_group_t& group = groups[item.id];
    group.total += item.count();
    group.stacks.push_back({static_cast<double>(item.count()), &item});
  }
  return groups;
}

}  // namespace bag_kinds_local
using namespace bag_kinds_local;
using level_curse_lines::log_item;

// Only the first match in bag order is refined, and false is returned only when there is none. A
// piece already at its cap still returns true.
bool refine_t::before_compute(participant_list_t&) {
  const int32_t wearer = bag_kind_wearer(user);
  const int32_t type = row.int_param(1);
  data::item_t* piece = nullptr;
  for (data::item_t& item : data::bag_for_write()) {
    if (item.type() == type && worn_by_wearer(item, wearer)) {
      piece = &item;
      break;
    }
  }
  if (!piece) return false;

  const int32_t before = piece->level();
  // The saturating sum is formed before the cap: with the default cap of 99, level 98 plus 3 gives
  // 99, and the message then reports a gain of 1, not 3.
  const int32_t after =
      std::min(saturating_add(before, row.int_param(0)), config_int(kRefineCapConfig, kRefineCapDefault));
  piece->set_level(after);
  if (after == before) return true;
  data::invalidate_passives();
  // A lowered level still refreshes the passives but adds no message.
  if (after > before) {
    message_t message(kRefined, 0);
    message.replace_text(placeholder_item, piece->display_name(), nullptr);
    message.replace_num(after - before);
    push_message_line<4>(*act, message);
  }
  return true;
}

bool append_t::before_compute(participant_list_t&) {
  if (row.int_param(1) == 0) return true;
  const int32_t wearer = bag_kind_wearer(user);
  const int32_t property = row.int_param(0);
  for (data::item_t& item : data::bag_for_write()) {
    if (item.type() != data::kTypeWeapon || !worn_by_wearer(item, wearer)) continue;
    // The name is taken before add_append because the general message shows the piece under both
    // its old and its new name.
    const string_t before = item.display_name();
    if (!item.add_append(property)) continue;
    data::invalidate_passives();
    if (property == data::kPropertySeal) {
      log_item(*act, kSealedByAppend, item);
    } else if (property == data::kPropertySpecial) {
      log_item(*act, kSpecialAppended, item);
    } else {
      message_t message(kAppended, 0);
      message.replace_text(placeholder_item, before, nullptr);
      message.replace_text(placeholder_item, item.display_name(), nullptr);
      push_message_line<4>(*act, message);
    }
  }
  return true;
}

bool cremation_t::before_compute(participant_list_t&) {
  if (!user || !user->unit_ptr || !(ally_flags(*user->unit_ptr) & kCrematorPlayerBit)) return true;
  const double p = row.real_param(0);
  // Only a chance strictly between 0 and 1 goes to chance_on: 0.25 is drawn, 1.0 goes straight on
  // and 0 ends here.
  if (!(p >= 1.0)) {
    if (p <= 0.0) return true;
    if (!chance_on(p, data::dungeon().touch().cremation_state())) return true;
  }

  data::inventory_t& bag = data::bag_for_write();
  std::map<int32_t, burnable_group_t> groups = burnable_groups(bag);
  // The last piece of the item being used is never burnt under the user's hand.
  if (use && use->item_id != 0 && use->from_bag()) {
    const auto used = groups.find(use->item_id);
    // The total spans all stacks of the id, so two stacks of one piece each stay in the draw,
    // while a single piece is taken out.
    if (used != groups.end() && used->second.total <= 1.0) groups.erase(used);
  }
  // Leaving here keeps pick_weighted from getting an empty list, whose result would be used below.
  if (groups.empty()) return true;

  std::vector<weighted_entry_t<data::item_t*>> stacks;
  for (const auto& [id, group] : groups)
    stacks.insert(stacks.end(), group.stacks.begin(), group.stacks.end());
  uint32_t& state = data::dungeon().touch().cremation_state();
  Xorshift::xorshift_t<32> engine{state};
  data::item_t* burnt = pick_weighted(stacks, engine);
  // Storing the engine's state back lets the next draw continue the sequence instead of repeating
  // this one.
  state = engine.x;

  message_t message(kCremated, 0);
  message.replace_text(placeholder_item, burnt->display_name(), nullptr);
  push_message_line<3>(*act, message);
  // The removal comes last because the message still needs the name of the burnt item.
  bag.remove_one(burnt, false);
  return true;
}

}  // namespace plovik::battle::logic
