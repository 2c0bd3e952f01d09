/*
 * Carries out script calls that read and change game data: stored strings and numbers, player and
 * valet state, and the items of the bag, storage and delivery lists. Most item calls share one
 * selection, which is either a position in a list, looked up again at each use, or a made item
 * that the selection owns. A script first selects, finds or makes an item, then reads, edits,
 * adds, equips or erases it. Calls that shift list positions clear the selection or point it at
 * the item's new place. Edits go through the for_write accessors, and several of them also
 * invalidate the passives that worn equipment can affect.
 */
#include "data/script_functions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/growth.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/level.h"
#include "data/passive_set.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "data/valet.h"
#include "data/youkon.h"
#include "plib/xorshift.h"

namespace plovik::data {

namespace {

lazy_t<inventory_t>& section_of(item_list_t list) {
  switch (list) {
    case item_list_t::storage:
      return storage_section();
    case item_list_t::delivery:
      return delivery_section();
    case item_list_t::bag:
    default:
      return bag_section();
  }
}

// Invariant: made is set exactly while kind is made, and list and index count only while kind is
// reference. Clearing leaves list and index at their old values, so kind has to be tested first.
struct selection_t {
  enum class kind_t { none, reference, made } kind = kind_t::none;
  item_list_t list = item_list_t::bag;
  size_t index = 0;
  std::unique_ptr<item_t> made;
};

selection_t& selection() {
  static selection_t s;
  return s;
}

// The index is not checked here but at each use, by referenced(). If the list shrinks below it,
// the selection reads as null; if entries shift, the selection names whichever entry now stands at
// that index.
void select_reference(item_list_t list, size_t index) {
  selection_t& s = selection();
  s.kind = selection_t::kind_t::reference;
  s.list = list;
  s.index = index;
  s.made.reset();
  // A reset of the game drops the selection with everything else.
  game_state_hooks().clear_item_selection = &script::clear_item_selection;
}

bool is_reference() { return selection().kind == selection_t::kind_t::reference; }
bool is_made() { return selection().kind == selection_t::kind_t::made; }

// The referenced entry, or null (nothing referenced or outside its list).
const item_t* referenced() {
  const selection_t& s = selection();
  if (s.kind != selection_t::kind_t::reference) return nullptr;
  const inventory_t& list = section_of(s.list).get();
  return s.index < list.size() ? &list[s.index] : nullptr;
}

// The selected item for a change: a referenced entry marks its list changed.
item_t* selected_for_write() {
  selection_t& s = selection();
  if (s.kind == selection_t::kind_t::made) return s.made.get();
  // Tested before for_write(), so that an index outside the list neither marks the list changed
  // nor reads past its end.
  if (!referenced()) return nullptr;
  return &section_of(s.list).for_write()[s.index];
}

bool selected_in_bag() { return is_reference() && selection().list == item_list_t::bag && referenced(); }

// The kind of a kind argument, resolving the selected item's marker.
unit_record_t kind_record(int32_t kind) {
  if (kind == kSelectedKind) {
    const item_t* item = script::selected_item();
    // With nothing selected the record is empty, which the callers here turn into 0.
    return item ? item->unit : unit_record_t();
  }
  return find_unit_record(kind);
}

// Types outside 6 to 11 and equipment stack 1; others take the value.
int32_t stack_rule(int32_t kind, int32_t (*value)(unit_record_t)) {
  const unit_record_t unit = kind_record(kind);
  if (!unit) return 0;
  const int32_t type = unit.type();
  if (type < 6 || type > 11 || is_equipment_type(type)) return 1;
  return value(unit);
}

// Removes every unit of the bag entries the predicate names, from the back.
template <class Pred>
void erase_bag_entries(Pred pred) {
  inventory_t& list = bag_for_write();
  // Going backwards, an erase shifts only entries already visited. The test runs before the
  // decrement, so the unsigned index ends the loop at 0 without being used after wrapping.
  for (size_t i = list.size(); i-- > 0;)
    if (pred(list[i])) list.erase(i);
}

// Seeded once, on first use. Later resets carry on the same stream, so two resets in one run draw
// different parts of it.
Xorshift::xorshift_t<128>& game_data_engine() {
  static Xorshift::xorshift_t<128> engine = [] {
    Xorshift::xorshift_t<128> e;
    const random_seed_t seed = make_random_seed();
    e.x = seed.x;
    e.y = seed.y;
    e.z = seed.z;
    e.w = seed.w;
    return e;
  }();
  return engine;
}

}  // namespace

// ---- Developer state helpers ----

namespace {

// The unit record whose growth gives the player's hit points.
constexpr int32_t kPlayerUnit = 10;

// A fraction of the full hit points: full health from 1.0 up, and never
// below 1, so that the unit stays alive (a NaN ratio gives 1).
double hp_from_ratio(double full, double ratio) {
  if (ratio >= 1.0) return kFullHp;
  // The argument order matters: std::max returns its first argument when the comparison fails, as
  // it does for NaN. A full value of 250 with ratio 0.5 gives 125, and with ratio 0 gives 1.
  return std::max(1.0, full * ratio);
}

// Truncation towards zero that stays defined for any double.
int32_t truncate_to_int(double v) {
  // std::clamp would pass NaN through, and converting NaN to an integer is undefined.
  if (std::isnan(v)) return 0;
  // 2.9 gives 2, -2.9 gives -2 and 1e12 gives INT_MAX.
  return static_cast<int32_t>(std::clamp(std::trunc(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

void test_player(int32_t level, double hp_ratio, int32_t mp, int32_t tp, int32_t dp) {
  level_state_t& pc = player_section().for_write();
  apply_level(pc, level, battle::config_int(5, 100), 1);
  status_values_t& values = status().for_write();
  // Runs after apply_level() and reads pc.level back, so the hit points follow the level actually
  // stored and not the argument. Without the unit record the hit points stay as they were.
  if (const unit_record_t unit = find_unit_record(kPlayerUnit))
    values.hp = hp_from_ratio(unit_stats_at_level(pc.level, false, false, false, unit)[0], hp_ratio);
  values.mp = mp;
  values.second_amount = tp;
  values.third_amount = dp;
}

}  // namespace

void test_status(int32_t level, int32_t mp, int32_t tp, int32_t valet_level, double hp_ratio, double dp,
                 double valet_hp_ratio) {
  test_player(level, hp_ratio, mp, tp, truncate_to_int(dp));
  const std::vector<int32_t> members = party();
  for (int32_t id : members) {
    // The level goes first, so that the first stat, taken as the full hit points, is read after
    // the change.
    set_valet_level(id, valet_level, true);
    set_valet_hp(id, hp_from_ratio(valet_first_stat(id), valet_hp_ratio));
  }
}

void test_status2(int32_t level, int32_t mp, int32_t dp, int32_t tp, int32_t counter, double hp_ratio,
                  double ratio1, double ratio2, double ratio3) {
  // This function takes dp before tp, while test_player() takes tp before dp; swapping them would
  // compile without complaint.
  test_player(level, hp_ratio, mp, tp, dp);
  const std::vector<int32_t> members = party();
  const double ratios[] = {ratio1, ratio2, ratio3};
  // The ratios go to the first three members in party order. A smaller party leaves ratios unused,
  // and members past the third keep their hit points.
  for (size_t n = 0; n < members.size() && n < std::size(ratios); ++n)
    set_valet_hp(members[n], hp_from_ratio(valet_first_stat(members[n]), ratios[n]));
  // A counter of 600 is stored as 511 and one of -5 as 0.
  set_packed_level(dung2_unit_ref(), std::clamp(counter, 0, 511));
}

namespace script {

// ---- Game-data variables ----

void dat_set_string(int32_t index, const string_t& text) {
  // Negative indexes are dropped before the cast, which would turn -1 into the largest size_t.
  if (index >= 0) set_string(static_cast<size_t>(index), text);
}

std::optional<string_t> dat_get_string(int32_t index) {
  if (index < 0) return std::nullopt;
  string_t text = get_string(static_cast<size_t>(index));
  // An empty text counts as absent, so a script cannot tell a stored empty string from none.
  if (text.empty()) return std::nullopt;
  return text;
}

void dat_set_real(int32_t index, double value) {
  if (index >= 0) set_fvalue(static_cast<size_t>(index), value);
}

std::optional<string_t> dat_to_name(int32_t id) {
  string_t name = game_id_name(id);
  if (name.empty()) return std::nullopt;
  return name;
}

// Returns the text of the first bag entry of that type worn by the owner, or an empty string. With
// details, an item with slots at level 3 and one property gets "+3" and then a comma and the
// property's name; level 0 and empty property slots add nothing.
string_t dat_get_equip_name(int32_t owner, int32_t unit_type, bool long_text, bool details) {
  for (const item_t& entry : bag()) {
    if (!entry.is_worn() || entry.owner() != owner || entry.type() != unit_type) continue;
    item_t item = entry;
    string_t text = long_text ? item.long_text(false) : item.short_text(false);
    if (details) {
      if (item.has_slots() && item.level() != 0) string_t::append_format(text, "%+d", item.level());
      for (int32_t property : item.append) {
        if (property <= 0) continue;
        text += ",";
        text += item_property_name(property);
      }
    }
    return text;
  }
  return string_t();
}

// ---- Player, valets and resets ----

bool btl_reset_status(bool full) {
  // Has to be read before the level data is reset below. A best of 500 and a current 800 make the
  // best 800, which the partial reset then restores.
  const int32_t experience = player().experience;
  if (experience > 0) {
    id_map_t& best = best_experience().for_write();
    best[0] = std::max(best[0], experience);
  }
  set_status(nullptr);
  invalidate_passives();
  level_state_t& pc = player_section().for_write();
  if (full) {
    pc.level = 1;
    pc.experience = 0;
    pc.best_level = std::max(pc.best_level, 1);
  } else {
    const id_map_t& best = best_experience().get();
    const auto it = best.find(0);
    // A missing best counts as 0, so the restored experience is never negative.
    const int32_t restored = std::max(pc.experience, it == best.end() ? 0 : it->second);
    apply_exp(pc, restored, battle::config_int(5, 100));
  }
  btl_reset_active_valets();
  return true;
}

bool btl_reset_item() {
  const id_set_t& present = existing_players().get();
  for (item_t& entry : bag_for_write()) {
    if (entry.id != 0) {
      entry.flags = static_cast<uint8_t>((entry.flags | kItemIdentified) & ~kItemUnidentified);
    }
    if (entry.is_equipment()) {
      entry.flags &= static_cast<uint8_t>(~kItemSealed);
      // Equipment keeps its owner in this field, so 0 takes the item off a wearer who is no longer
      // among the existing players.
      if (entry.is_worn() && !present.count(entry.owner())) entry.count_or_owner = 0;
    }
  }
  // Looks through get() first, so that touch() is called only when there are states to clear.
  if (dungeon_t* dungeon = dungeon_object(); dungeon && !dungeon->get().appraisal.states.empty()) {
    lazy_state_map_t& appraisal = dungeon->touch().appraisal;
    appraisal.states.clear();
    // The cached count belonged to the states just cleared and must not outlive them.
    appraisal.cached_count = -1;
  }
  invalidate_passives();
  return true;
}

bool btl_reset_game_data() {
  Xorshift::xorshift_t<128>& engine = game_data_engine();
  // Four draws in a row fill the variables kDungeonSeed0 to kDungeonSeed0 + 3.
  for (size_t i = 0; i < 4; ++i) set_ivalue(kDungeonSeed0 + i, static_cast<int32_t>(engine.next()));
  set_dungeon(nullptr);
  set_dung2(nullptr);
  return true;
}

bool btl_enter_player(int32_t id) {
  if (id == 0) return false;
  // Asks for write access only when the id is new. Entering a player twice still returns true, and
  // btl_leave_player() treats an absent id the same way.
  if (!existing_players().get().count(id)) existing_players().for_write().insert(id);
  return true;
}

bool btl_leave_player(int32_t id) {
  if (id == 0) return false;
  if (existing_players().get().count(id)) existing_players().for_write().erase(id);
  return true;
}

int32_t btl_get_tender_exp(int32_t valet_id) { return get_tender_exp(valet_id); }

int32_t btl_get_valet_min_level(int32_t unit_id) { return get_valet_min_level(unit_id); }

void btl_reset_active_valets() {
  active_valets().for_write().clear();
  if (dung2_t* d = dung2_object(); d && d->unit.id == unit_ref_t::kNone) {
    // Saved around the clear, so that the previous unit survives it.
    const int32_t previous = d->unit.previous;
    clear_unit_ref(d->unit);
    d->unit.previous = previous;
  }
}

int32_t btl_add_valet_youkon(int32_t valet_id, int32_t index, int32_t amount) {
  if (amount == 0 || !find_valet(valet_id)) return 0;
  return add_valet_youkon(valet_id, index, amount);
}

int32_t btl_compute_set_youkon_cost(int32_t valet_id, int32_t index, int32_t value) {
  if (!find_valet(valet_id)) return 0;
  return youkon_cost(valet_id, index, value);
}

int32_t btl_compute_add_youkon_cost(int32_t valet_id, int32_t index, int32_t amount) {
  if (amount == 0 || !find_valet(valet_id)) return 0;
  // Added in 64 bits because the sum may leave the 32-bit range: 2147483000 plus 1000 is priced as
  // 2147483647 and does not wrap to a negative target.
  const int64_t target = static_cast<int64_t>(get_valet_youkon(valet_id, index)) + amount;
  return youkon_cost(valet_id, index, static_cast<int32_t>(std::clamp<int64_t>(target, INT_MIN, INT_MAX)));
}

// ---- Item selection ----

const item_t* selected_item() { return is_made() ? selection().made.get() : referenced(); }

void clear_item_selection() {
  selection_t& s = selection();
  s.kind = selection_t::kind_t::none;
  s.made.reset();
}

selection_place_t selection_place() {
  const selection_t& s = selection();
  return {s.kind == selection_t::kind_t::made, s.kind == selection_t::kind_t::reference, s.list, s.index};
}

bool dat_select(item_list_t list, int32_t n) {
  const int64_t size = static_cast<int64_t>(section_of(list).get().size());
  // Positive n counts from 1 at the front and negative n from the back. In a list of five, 1 gives
  // index 0, -1 gives 4 and -5 gives 0, while 6 and -6 fall outside. A failed call also drops the
  // earlier selection.
  const int64_t index = n > 0 ? static_cast<int64_t>(n) - 1 : size + n;
  if (n == 0 || index < 0 || index >= size) {
    clear_item_selection();
    return false;
  }
  select_reference(list, static_cast<size_t>(index));
  return true;
}

namespace {

// The same kind in the same state; stack counts, rot and owners may differ.
bool same_kind_and_state(const item_t& a, const item_t& b) {
  if (a.id != b.id || a.flag_word() != b.flag_word()) return false;
  // The two property slots are compared in order, so the same properties the other way round do
  // not match.
  return !a.is_equipment() ||
         (a.level() == b.level() && a.append[0] == b.append[0] && a.append[1] == b.append[1]);
}

}  // namespace

bool dat_find(item_list_t list) {
  const item_t* wanted = selected_item();
  if (wanted) {
    const inventory_t& items = section_of(list).get();
    for (size_t i = 0; i < items.size(); ++i) {
      if (same_kind_and_state(items[i], *wanted)) {
        // If the wanted item was a made one, this destroys it and wanted dangles, so the search
        // has to end here.
        select_reference(list, i);
        return true;
      }
    }
  }
  clear_item_selection();
  return false;
}

bool dat_has(item_list_t list, int32_t id) {
  if (id == 0) return false;
  const inventory_t& items = section_of(list).get();
  return std::any_of(items.begin(), items.end(), [id](const item_t& e) { return e.id == id; });
}

bool dat_make_item(int32_t id, int32_t count, int32_t level, uint32_t flags) {
  if (!find_unit_record(id)) {
    clear_item_selection();
    return false;
  }
  selection_t& s = selection();
  // The shift binds tighter than the mask, so this passes bits 3 and 4 of the flags as a number
  // from 0 to 3; flags of 0x10 give 2.
  s.made = std::make_unique<item_t>(id, static_cast<int>(flags >> 3 & 3));
  s.kind = selection_t::kind_t::made;
  game_state_hooks().clear_item_selection = &clear_item_selection;
  // The setters work on the selection, so kind and made must be in place first. Their results are
  // ignored: a count of 0 or a level for something other than equipment leaves the new item's own
  // value, and the call still succeeds.
  dat_set_select_item_stack(count);
  dat_set_select_item_level(level);
  dat_set_select_item_flags(flags);
  return true;
}

std::optional<string_t> dat_get_select_item_short_name() {
  const item_t* item = selected_item();
  if (!item) return std::nullopt;
  // The text is taken from a copy, so that reading a name cannot alter the entry or mark its list
  // changed.
  item_t copy = *item;
  return copy.short_text(true);
}

std::optional<string_t> dat_get_select_item_long_name() {
  const item_t* item = selected_item();
  if (!item) return std::nullopt;
  item_t copy = *item;
  return copy.long_text(true);
}

uint32_t dat_get_select_item_static_flags(int32_t kind) {
  const unit_record_t unit = kind_record(kind);
  return unit ? unit_item_flags(unit) : 0;
}

uint32_t dat_get_select_item_flags() {
  const item_t* item = selected_item();
  return item ? item->script_flags() : 0;
}

int32_t dat_get_select_item_type() {
  const item_t* item = selected_item();
  if (!item) return 0;
  return item->unit ? item->unit.type() : 11;
}

int32_t dat_get_select_item_stack_init(int32_t kind) {
  return stack_rule(kind, [](unit_record_t u) { return u.initial_stack(); });
}

int32_t dat_get_select_item_stack_limit(int32_t kind) {
  // stack_rule() answers 1 for equipment before this is read, so a weapon kind is not returned as
  // a limit.
  return stack_rule(kind, [](unit_record_t u) { return u.stack_limit_or_weapon_kind(); });
}

int32_t dat_get_select_item_appends_limit(int32_t kind) {
  const unit_record_t unit = kind_record(kind);
  if (!unit || !is_equipment_type(unit.type())) return 0;
  return unit_item_flags(unit) & kUnitTwoSlots ? 2 : 1;
}

int32_t dat_get_select_item_stack() {
  const item_t* item = selected_item();
  if (!item) return 0;
  return item->is_equipment() ? 1 : item->count();
}

double dat_get_select_item_rot() {
  const item_t* item = selected_item();
  return item && !item->is_equipment() ? item->rot() : 0.0;
}

int32_t dat_get_select_item_level() {
  const item_t* item = selected_item();
  return item && item->is_equipment() ? item->level() : 0;
}

int32_t dat_get_select_item_owner() {
  const item_t* item = selected_item();
  return item ? item->owner() : 0;
}

bool dat_set_select_item_stack(int32_t n) {
  if (n <= 0 || !selected_item()) return false;
  const item_t* item = selected_item();
  if (!item->is_equipment()) {
    const int32_t limit = item->unit ? item->stack_limit() : 1;
    // The lower bound is applied last, so it wins over a limit below 1: 30 with limit 20 gives 20,
    // and 5 with limit 0 gives 1. Equipment skips this and still returns true.
    const int32_t count = std::max(std::min(n, limit), 1);
    // An unchanged count does not mark the list changed.
    if (item->count() != count) selected_for_write()->set_count(count);
  }
  return true;
}

bool dat_set_select_item_rot(double rot) {
  const item_t* item = selected_item();
  // The negated test refuses NaN along with negative values.
  if (!(rot >= 0.0) || !item || item->is_equipment()) return false;
  selected_for_write()->set_rot(static_cast<float>(rot));
  return true;
}

bool dat_set_select_item_level(int32_t level) {
  const item_t* item = selected_item();
  if (!item || !item->is_equipment()) return false;
  item_t* target = selected_for_write();
  target->set_level(level);
  // Only equipment worn from the bag counts here; a made item or one in another list leaves the
  // passives alone.
  if (selected_in_bag() && target->is_worn()) invalidate_passives();
  return true;
}

bool dat_set_select_item_flags(uint32_t flags) {
  if (!selected_item()) return false;
  item_t* item = selected_for_write();
  item->set_script_flags(flags);
  if (item->is_equipment() && selected_in_bag()) invalidate_passives();
  return true;
}

bool dat_set_select_equipment_auto_lf(int32_t floor_serial) {
  const item_t* item = selected_item();
  if (!item || !item->has_slots()) return false;
  const floor_record_t floor = find_floor_record(floor_serial);
  if (!floor) return false;
  // One program-wide stream from the published example seed, so rolls repeat from run to run.
  static Xorshift::xorshift_t<64> engine = [] {
    Xorshift::xorshift_t<64> e;
    e.set_state(88172645463325252ull);
    return e;
  }();
  item_t* target = selected_for_write();
  // The checks above come before this point, so a refused call leaves the item untouched. The old
  // special flag, properties and level are cleared so that nothing of them is left when
  // randomize() runs.
  target->flags2 &= static_cast<uint8_t>(~kItemSpecial);
  target->append[0] = target->append[1] = 0;
  target->set_level(0);
  target->randomize(floor, engine);
  if (selected_in_bag() && target->is_worn()) invalidate_passives();
  return true;
}

int32_t dat_can_erase_item() {
  // A made item stands in no list and gives 3, no selection gives 2. The remaining codes describe
  // the referenced entry, including one whose index has fallen outside its list.
  if (is_made()) return 3;
  if (!is_reference()) return 2;
  const item_t* item = referenced();
  if (!item) return kItemNotInList;
  return item->is_equipment() && item->sealed_and_worn() ? kItemSealedInWay : kItemAllowed;
}

bool dat_erase_item() {
  if (!referenced()) return false;
  const selection_t& s = selection();
  inventory_t& list = section_of(s.list).for_write();
  item_t& entry = list[s.index];
  // Takes one unit per call and keeps the selection while units remain. On a stack of 3, two calls
  // lower the count and the third removes the entry.
  if (!entry.is_equipment() && entry.count() > 1) {
    entry.set_count(entry.count() - 1);
    return true;
  }
  list.erase(s.index);
  // The reference would now name the next entry.
  clear_item_selection();
  return true;
}

void dat_erase_item2(int32_t id, int32_t count) {
  if (id != 0 && count > 0 && dat_has(item_list_t::bag, id)) {
    inventory_t& list = bag_for_write();
    int32_t left = count;
    // The first pass spares worn entries and the second takes them too if units are still owed.
    // Removing 4 from stacks of 5 and 3 starts at the back: the 3 is lowered to 1 and erased,
    // leaving 1 owed, and the 5 becomes 4. If the bag holds fewer than count, all of that id go.
    for (int pass = 0; pass < 2 && left > 0; ++pass) {
      for (size_t i = list.size(); i-- > 0 && left > 0;) {
        item_t& entry = list[i];
        if (entry.id != id || (pass == 0 && entry.is_worn())) continue;
        while (left > 0 && !entry.is_equipment() && entry.count() > 1) {
          entry.set_count(entry.count() - 1);
          --left;
        }
        if (left > 0) {
          list.erase(i);
          --left;
        }
      }
    }
  }
  // Done even when nothing was removed; after an erase the old index could name another entry.
  clear_item_selection();
}

int32_t dat_can_equip(int32_t unit_id) {
  if (selection().kind == selection_t::kind_t::none) return 2;
  // Only a bag entry can be put on, so made items and references into other lists share one code.
  if (!is_reference() || selection().list != item_list_t::bag) return 3;
  const item_t* item = referenced();
  if (!item) return kItemNotInList;
  return bag().can_equip(item, unit_id);
}

bool dat_equip(int32_t unit_id) {
  if (!selected_in_bag()) return false;
  inventory_t& list = bag_for_write();
  // True says that a bag entry was selected; whether the unit may wear it is for dat_can_equip()
  // to answer.
  list.equip(&list[selection().index], unit_id, true);
  return true;
}

bool dat_unequip() {
  const item_t* item = referenced();
  if (!item) return false;
  // An item nobody wears is left alone, its list unmarked, and the call still succeeds.
  if (item->is_worn()) selected_for_write()->unequip();
  return true;
}

int32_t dat_can_add(item_list_t list) {
  if (is_made()) {
    const item_t& made = *selection().made;
    return made.is_worn() ? kItemInvalid : section_of(list).get().can_add(made);
  }
  if (!is_reference()) return 2;
  const inventory_t& from = section_of(selection().list).get();
  return from.can_transfer(section_of(list).get(), referenced());
}

bool dat_add(item_list_t list) {
  // Refused moves would overfill the list or tear a sealed item off its wearer.
  if (dat_can_add(list) != kItemAllowed) return false;
  if (is_made()) {
    // The insert must come before select_reference(), which destroys the made item. From then on
    // the selection names the entry in the list.
    const size_t at = section_of(list).for_write().insert(*selection().made);
    select_reference(list, at);
    return true;
  }
  // One unit per call: a stack leaves its list one call at a time.
  inventory_t& from = section_of(selection().list).for_write();
  inventory_t& to = section_of(list).for_write();
  // The selection follows the moved unit into the target list. To move another unit of the same
  // stack, the script has to select the source entry again.
  const size_t at = from.transfer(to, &from[selection().index], false).position;
  select_reference(list, at);
  return true;
}

namespace {

// Worn equipment that stays on its wearer when the bag is put away.
bool kept_on_wearer(const item_t& entry, bool keep_equipped) {
  return keep_equipped && entry.is_worn() && !entry.is_sealed();
}

}  // namespace

int32_t dat_can_all_storage(bool keep_equipped) {
  // A rehearsal on copies, so the real lists stay as they are.
  inventory_t from = bag();
  inventory_t to = storage();
  for (size_t i = from.size(); i-- > 0;) {
    if (kept_on_wearer(from[i], keep_equipped)) continue;
    while (i < from.size()) {
      // Asked before each single transfer against the partly filled copy, so room taken by earlier
      // items counts. The first refusal ends the rehearsal with its code.
      if (const int code = from.can_transfer(to, &from[i])) return code;
      if (!from.transfer(to, &from[i], false).source_remains) break;
    }
  }
  return kItemAllowed;
}

bool dat_all_storage(bool keep_equipped) {
  clear_item_selection();
  if (bag().empty()) return true;
  inventory_t& from = bag_for_write();
  inventory_t& to = storage_for_write();
  std::vector<item_t> kept;
  for (size_t i = from.size(); i-- > 0;) {
    if (kept_on_wearer(from[i], keep_equipped)) {
      // Kept entries leave the bag while the others move, and are put back at the end.
      kept.push_back(from[i]);
      from.items.erase(from.items.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    while (i < from.size() && from.transfer(to, &from[i], false).source_remains) {
    }
  }
  // Read before the kept entries return, so that they do not make the result false.
  const bool emptied = from.empty();
  // Back in their bag order, still on their wearers.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) from.items.push_back(*it);
  if (!kept.empty()) invalidate_passives();
  return emptied;
}

// Only the number is stored; entries beyond a lower limit are not removed here.
void dat_set_item_limit(int32_t n) { bag_for_write().limit = n; }

void dat_set_storage_limit(int32_t n) { storage_for_write().limit = n; }

void dat_erase_item_dungeon() {
  // Entries without a unit record have no flags to test and stay in the bag.
  erase_bag_entries([](const item_t& e) { return e.unit && (unit_item_flags(e.unit) & 0x02); });
  clear_item_selection();
}

void dat_lost_item(bool also_worn) {
  // With the sacrifice flag set in the battle result no item is lost, but the selection is dropped
  // all the same.
  if (!(result().flags & battle_result_t::kSacrifice)) {
    erase_bag_entries([also_worn](const item_t& e) {
      return e.unit && (unit_item_flags(e.unit) & 0x100) && (also_worn || !e.is_worn());
    });
  }
  clear_item_selection();
}

}  // namespace script
}  // namespace plovik::data
