// Bodies of the "DAT_" and "BTL_" script functions: the binding layer checks
// and converts the Lua arguments, calls these and pushes the results. Every
// body refuses quietly (false, 0, nothing or its result code).
//
// Most item functions work on one program-wide selection: nothing, a
// reference {list, index} into the bag, the storage or the delivery list, or
// an item made by dat_make_item that lives in no list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "plib/basic_string.h"

namespace plovik::data {

class item_t;

enum class item_list_t : int32_t { bag, storage, delivery };

// Kind ids accept this to mean the selected item's kind.
constexpr int32_t kSelectedKind = static_cast<int32_t>(0x80000000u);

// Developer helpers that put the player and the party into a given state.
// The player takes the level (experience reset to its threshold) and hit
// points of `hp_ratio` of the full value at that level (full from 1.0 up,
// never below 1), with MP, TP and DP as given. test_status gives every party
// valet `valet_level` (under its cap) and `valet_hp_ratio` of its hit points;
// test_status2 gives the members ratio1 to ratio3 by position, keeps their
// levels and stores `counter` (0 to 511) as the level of the run's unit record.
void test_status(int32_t level, int32_t mp, int32_t tp, int32_t valet_level, double hp_ratio, double dp,
                 double valet_hp_ratio);
void test_status2(int32_t level, int32_t mp, int32_t dp, int32_t tp, int32_t counter, double hp_ratio,
                  double ratio1, double ratio2, double ratio3);

namespace script {

// ---- Game-data variables ----
void dat_set_string(int32_t index, const string_t& text);
std::optional<string_t> dat_get_string(int32_t index);
void dat_set_real(int32_t index, double value);
std::optional<string_t> dat_to_name(int32_t id);
string_t dat_get_equip_name(int32_t owner, int32_t unit_type, bool long_text, bool details);

// ---- Player, valets and resets ----
bool btl_reset_status(bool full);
bool btl_reset_item();
bool btl_reset_game_data();
bool btl_enter_player(int32_t id);
bool btl_leave_player(int32_t id);
int32_t btl_get_tender_exp(int32_t valet_id);
int32_t btl_get_valet_min_level(int32_t unit_id);
void btl_reset_active_valets();
int32_t btl_add_valet_youkon(int32_t valet_id, int32_t index, int32_t amount);
int32_t btl_compute_set_youkon_cost(int32_t valet_id, int32_t index, int32_t value);
int32_t btl_compute_add_youkon_cost(int32_t valet_id, int32_t index, int32_t amount);

// ---- Item selection ----
// The selected item: a list entry, the made item, or null.
const item_t* selected_item();
void clear_item_selection();

// Where the selection points: a made item, or a list and its stored 0-based
// index (kept after the selection is dropped; it may lie outside a list
// that was shortened since).
struct selection_place_t {
  bool made = false;
  bool in_list = false;
  item_list_t list = item_list_t::bag;
  size_t index = 0;
};
selection_place_t selection_place();

bool dat_select(item_list_t list, int32_t n);
bool dat_find(item_list_t list);
bool dat_has(item_list_t list, int32_t id);
bool dat_make_item(int32_t id, int32_t count, int32_t level, uint32_t flags);
std::optional<string_t> dat_get_select_item_short_name();
std::optional<string_t> dat_get_select_item_long_name();
uint32_t dat_get_select_item_static_flags(int32_t kind);
uint32_t dat_get_select_item_flags();
int32_t dat_get_select_item_type();
int32_t dat_get_select_item_stack_init(int32_t kind);
int32_t dat_get_select_item_stack_limit(int32_t kind);
int32_t dat_get_select_item_appends_limit(int32_t kind);
int32_t dat_get_select_item_stack();
double dat_get_select_item_rot();
int32_t dat_get_select_item_level();
int32_t dat_get_select_item_owner();
bool dat_set_select_item_stack(int32_t n);
bool dat_set_select_item_rot(double rot);
bool dat_set_select_item_level(int32_t level);
bool dat_set_select_item_flags(uint32_t flags);
// Rolls a weapon's or protector's properties again as if found on the floor
// of that serial (or, for a dungeon id, on its first floor).
bool dat_set_select_equipment_auto_lf(int32_t floor_serial);
int32_t dat_can_erase_item();
bool dat_erase_item();
void dat_erase_item2(int32_t id, int32_t count);
int32_t dat_can_equip(int32_t unit_id);
bool dat_equip(int32_t unit_id);
bool dat_unequip();
int32_t dat_can_add(item_list_t list);
bool dat_add(item_list_t list);
// The whole bag into the storage, last entry first, unit by unit. With
// keep_equipped, worn equipment that is not sealed stays in the bag on its
// wearer. The trial answers the first refusal code on copies; the move
// itself tests nothing and answers whether it emptied the bag.
int32_t dat_can_all_storage(bool keep_equipped);
bool dat_all_storage(bool keep_equipped);
void dat_set_item_limit(int32_t n);
void dat_set_storage_limit(int32_t n);
void dat_erase_item_dungeon();
void dat_lost_item(bool also_worn);

}  // namespace script
}  // namespace plovik::data
