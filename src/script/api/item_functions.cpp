// The rows of the item selection and the three item lists, in registration
// order. A selection whose index lies outside its list (another screen
// shortened it) reads and writes as no selection; the Can* rows answer 4.
#include <optional>

#include "data/inventory.h"
#include "data/item.h"
#include "data/script_functions.h"
#include "script/api/game_functions.h"
#include "script/api/script_bindings.h"

namespace {

namespace data = plovik::data;
namespace ds = plovik::data::script;
using data::item_list_t;

// Gives the list by reference, so nothing is copied. The default shares the bag's case: an
// unexpected value reads as the bag, and every path returns a list.
const data::inventory_t& list_of(item_list_t list) {
  switch (list) {
    case item_list_t::storage:
      return data::storage();
    case item_list_t::delivery:
      return data::delivery();
    case item_list_t::bag:
    default:
      return data::bag();
  }
}

// ---- The selection and the selected item ----

bool has_select_item() { return ds::selected_item() != nullptr; }
void unselect_item() { ds::clear_item_selection(); }

// The pointer is null when nothing is selected, so it is tested before the id is read; 0 is the
// answer then.
int32_t get_select_item_id() {
  const data::item_t* item = ds::selected_item();
  return item ? item->id : 0;
}

// The answer is 0 without a selection, -1 for a place marked as made, and otherwise the list's
// enum value plus one. The added one keeps the lists apart from 0: a list with the value 0 answers
// 1, one with the value 2 answers 3.
int32_t get_select_item_group() {
  if (!ds::selected_item()) return 0;
  const ds::selection_place_t place = ds::selection_place();
  return place.made ? -1 : static_cast<int32_t>(place.list) + 1;
}

// Answers the stored index without testing for a selection, so the number alone does not tell a
// script whether an item is selected.
int32_t get_select_item_index() { return static_cast<int32_t>(ds::selection_place().index); }

// The empty string without a selection; nil when the item gives no text.
// Lua copies the result before the next call replaces it.
const char* select_item_name(std::optional<plovik::string_t> (*name)()) {
  // Static, because the returned pointer must outlive this function. The short and the long name
  // share this one buffer, so asking for one overwrites the other.
  static plovik::string_t text;
  // Tested before the name function runs, which keeps "nothing selected" apart from "selected, but
  // without text".
  if (!ds::selected_item()) return "";
  std::optional<plovik::string_t> made = name();
  // A missing text and an empty one both become null, so the empty string is left to mean no
  // selection.
  if (!made || made->empty()) return nullptr;
  // Copied, because the local value ends with this call and a pointer into it would dangle.
  text = *made;
  return text.c_str();
}
// The name function goes in as a pointer, so the selection test and the buffer are written once
// for both names.
const char* get_select_item_short_name() { return select_item_name(ds::dat_get_select_item_short_name); }
const char* get_select_item_long_name() { return select_item_name(ds::dat_get_select_item_long_name); }

// The kind goes on unchanged to the operation. These flags have no setter among the rows, unlike
// the item's own flags below.
int32_t get_select_item_static_flags(int32_t kind) {
  return static_cast<int32_t>(ds::dat_get_select_item_static_flags(kind));
}
// Pairs with set_select_item_flags, which casts back to uint32_t. The sign changes but the bits do
// not: 0x80000000 reaches the script as -2147483648 and comes back as the same flag.
int32_t get_select_item_flags() { return static_cast<int32_t>(ds::dat_get_select_item_flags()); }
// The cast gives the script the same type that set_select_item_rot takes.
float get_select_item_rot() { return static_cast<float>(ds::dat_get_select_item_rot()); }

// Counted from the item itself. A 0 can mean an item without appends as well as no selection.
int32_t get_select_item_appends() {
  const data::item_t* item = ds::selected_item();
  return item ? item->append_count() : 0;
}

bool set_select_item_rot(float rot) { return ds::dat_set_select_item_rot(rot); }
bool set_select_item_flags(int32_t flags) {
  return ds::dat_set_select_item_flags(static_cast<uint32_t>(flags));
}

// ---- Making and losing items ----

bool make_item(int32_t id, int32_t count, int32_t level, int32_t flags) {
  // The flags get the same cast as in set_select_item_flags, so a negative number from the script
  // keeps its bits.
  return ds::dat_make_item(id, count, level, static_cast<uint32_t>(flags));
}

// ---- The lists ----

int32_t get_item_limit() { return data::bag().limit; }
// The limit is a field of the list, read at each call, so a change made through
// DAT_SetStorageLimit needs no update here.
int32_t get_storage_limit() { return data::storage().limit; }
// Counts the bag's entries and not the units in them: a stack of 5 is one entry.
int32_t get_item_count() { return static_cast<int32_t>(data::bag().size()); }
int32_t get_storage_count() { return static_cast<int32_t>(data::storage().size()); }
// The delivery list has a count but no limit row, unlike the bag and the storage.
int32_t get_delivery_count() { return static_cast<int32_t>(data::delivery().size()); }

// The list is a template argument, so each list gets its own function and the script passes only
// the number. select_in<kBag> and select_in<kStorage> differ in nothing but the list.
template <item_list_t List>
bool select_in(int32_t n) {
  return ds::dat_select(List, n);
}
// Takes the id from the script, whereas find_in gets nothing from it but the choice of row.
template <item_list_t List>
bool has_in(int32_t id) {
  return ds::dat_has(List, id);
}
// The operation receives the list alone, so what it looks for cannot be set through the call.
template <item_list_t List>
bool find_in() {
  return ds::dat_find(List);
}
// Answers a code and not a yes or no. Scripts must compare it with a number, since in Lua even 0
// counts as true.
template <item_list_t List>
int32_t can_add_to() {
  return ds::dat_can_add(List);
}
// Answers only yes or no; a script that wants the code behind a refusal asks can_add_to.
template <item_list_t List>
bool add_to() {
  return ds::dat_add(List);
}

// ---- Erasing and equipping ----

// True while the entry stays selected: a stack that lost one unit.
bool erase_item() { return ds::dat_erase_item() && ds::selected_item() != nullptr; }

bool erase_item2(int32_t id, int32_t count) {
  // Taken before the call, because success is judged by the bag having fewer entries afterwards. A
  // bag that goes from 8 entries to 7 gives true; a stack that goes from 5 units to 3 keeps its
  // entry, so the size is unchanged and the answer is false.
  const size_t before = data::bag().size();
  ds::dat_erase_item2(id, count);
  return data::bag().size() < before;
}

// The order of the tests matters: a place marked as made answers 3 before anyone asks whether it
// is in a list, and a place outside the lists answers 2. Only after both is place.list used to
// find the inventory.
int32_t can_unequip() {
  const ds::selection_place_t place = ds::selection_place();
  if (place.made) return 3;
  if (!place.in_list) return 2;
  const data::inventory_t& list = list_of(place.list);
  // An index past the end, say 5 in a list of 5, turns into null instead of reading outside the
  // list. The list's own check then chooses the code for it.
  return list.unequip_check(place.index < list.size() ? &list[place.index] : nullptr);
}

// Each name is used again by its row in kRows. DAT_SetSelectEquopmentAutoLF is spelt this way in
// both places, and changing one alone would break the pair.
DECLARE_SCRIPT_FUNCTION_NAME(DAT_HasSelectItem)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_UnselectItem)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetSelectItemID)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetSelectItemGroup)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetSelectItemIndex)
DECLARE_SCRIPT_FUNCTION_NAME(_DAT_GetSelectItemShortName)
DECLARE_SCRIPT_FUNCTION_NAME(_DAT_GetSelectItemLongName)
DECLARE_SCRIPT_FUNCTION_NAME(_DAT_GetSelectItemStaticFlags)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetSelectItemFlags)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetSelectItemType)
DECLARE_SCRIPT_FUNCTION_NAME(_DAT_GetSelectItemStackInit)
DECLARE_SCRIPT_FUNCTION_NAME(_DAT_GetSelectItemStackLimit)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetSelectItemStack)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetSelectItemRot)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetSelectItemLevel)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetSelectItemOwner)
DECLARE_SCRIPT_FUNCTION_NAME(_DAT_GetSelectItemAppendsLimit)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetSelectItemAppends)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_SetSelectItemStack)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_SetSelectItemRot)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_SetSelectItemLevel)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_SetSelectItemFlags)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_SetSelectEquopmentAutoLF)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_EraseItemDungeon)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_LostItem)
DECLARE_SCRIPT_FUNCTION_NAME(_DAT_MakeItem)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetItemLimit)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetStorageLimit)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_SetItemLimit)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_SetStorageLimit)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetItemCount)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetStorageCount)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetDeliveryCount)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_SelectItem)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_SelectStorage)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_SelectDelivery)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_HasItem)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_HasStorage)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_HasDelivery)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_FindItem)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_FindStorage)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_FindDelivery)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_CanEraseItem)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_EraseItem)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_EraseItem2)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_CanEquip)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_Equip)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_CanUnequip)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_Unequip)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_CanAddItem)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_AddItem)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_CanAddStorage)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_AddStorage)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_CanAllStorage)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_AllStorage)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_CanAddDelivery)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_AddDelivery)

constexpr item_list_t kBag = item_list_t::bag;
// Short names for the list values; they are constexpr because the rows use them as template
// arguments.
constexpr item_list_t kStorage = item_list_t::storage;
constexpr item_list_t kDelivery = item_list_t::delivery;

// A row names the ds operation directly where its signature and answer already suit the scripts.
// Others go through a wrapper above, for instance to cast flags, to give a default answer or to
// fix the list.
const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(DAT_HasSelectItem, has_select_item),
    SCRIPT_FUNCTION_ROW(DAT_UnselectItem, unselect_item),
    SCRIPT_FUNCTION_ROW(DAT_GetSelectItemID, get_select_item_id),
    SCRIPT_FUNCTION_ROW(DAT_GetSelectItemGroup, get_select_item_group),
    SCRIPT_FUNCTION_ROW(DAT_GetSelectItemIndex, get_select_item_index),
    SCRIPT_FUNCTION_ROW(_DAT_GetSelectItemShortName, get_select_item_short_name),
    SCRIPT_FUNCTION_ROW(_DAT_GetSelectItemLongName, get_select_item_long_name),
    SCRIPT_FUNCTION_ROW(_DAT_GetSelectItemStaticFlags, get_select_item_static_flags),
    SCRIPT_FUNCTION_ROW(DAT_GetSelectItemFlags, get_select_item_flags),
    SCRIPT_FUNCTION_ROW(DAT_GetSelectItemType, ds::dat_get_select_item_type),
    SCRIPT_FUNCTION_ROW(_DAT_GetSelectItemStackInit, ds::dat_get_select_item_stack_init),
    SCRIPT_FUNCTION_ROW(_DAT_GetSelectItemStackLimit, ds::dat_get_select_item_stack_limit),
    SCRIPT_FUNCTION_ROW(DAT_GetSelectItemStack, ds::dat_get_select_item_stack),
    SCRIPT_FUNCTION_ROW(DAT_GetSelectItemRot, get_select_item_rot),
    SCRIPT_FUNCTION_ROW(DAT_GetSelectItemLevel, ds::dat_get_select_item_level),
    SCRIPT_FUNCTION_ROW(DAT_GetSelectItemOwner, ds::dat_get_select_item_owner),
    SCRIPT_FUNCTION_ROW(_DAT_GetSelectItemAppendsLimit, ds::dat_get_select_item_appends_limit),
    SCRIPT_FUNCTION_ROW(DAT_GetSelectItemAppends, get_select_item_appends),
    SCRIPT_FUNCTION_ROW(DAT_SetSelectItemStack, ds::dat_set_select_item_stack),
    SCRIPT_FUNCTION_ROW(DAT_SetSelectItemRot, set_select_item_rot),
    SCRIPT_FUNCTION_ROW(DAT_SetSelectItemLevel, ds::dat_set_select_item_level),
    SCRIPT_FUNCTION_ROW(DAT_SetSelectItemFlags, set_select_item_flags),
    SCRIPT_FUNCTION_ROW(DAT_SetSelectEquopmentAutoLF, ds::dat_set_select_equipment_auto_lf),
    SCRIPT_FUNCTION_ROW(DAT_EraseItemDungeon, ds::dat_erase_item_dungeon),
    SCRIPT_FUNCTION_ROW(DAT_LostItem, ds::dat_lost_item),
    SCRIPT_FUNCTION_ROW(_DAT_MakeItem, make_item),
    SCRIPT_FUNCTION_ROW(DAT_GetItemLimit, get_item_limit),
    SCRIPT_FUNCTION_ROW(DAT_GetStorageLimit, get_storage_limit),
    SCRIPT_FUNCTION_ROW(DAT_SetItemLimit, ds::dat_set_item_limit),
    SCRIPT_FUNCTION_ROW(DAT_SetStorageLimit, ds::dat_set_storage_limit),
    SCRIPT_FUNCTION_ROW(DAT_GetItemCount, get_item_count),
    SCRIPT_FUNCTION_ROW(DAT_GetStorageCount, get_storage_count),
    SCRIPT_FUNCTION_ROW(DAT_GetDeliveryCount, get_delivery_count),
    SCRIPT_FUNCTION_ROW(DAT_SelectItem, select_in<kBag>),
    SCRIPT_FUNCTION_ROW(DAT_SelectStorage, select_in<kStorage>),
    SCRIPT_FUNCTION_ROW(DAT_SelectDelivery, select_in<kDelivery>),
    SCRIPT_FUNCTION_ROW(DAT_HasItem, has_in<kBag>),
    SCRIPT_FUNCTION_ROW(DAT_HasStorage, has_in<kStorage>),
    SCRIPT_FUNCTION_ROW(DAT_HasDelivery, has_in<kDelivery>),
    SCRIPT_FUNCTION_ROW(DAT_FindItem, find_in<kBag>),
    SCRIPT_FUNCTION_ROW(DAT_FindStorage, find_in<kStorage>),
    SCRIPT_FUNCTION_ROW(DAT_FindDelivery, find_in<kDelivery>),
    SCRIPT_FUNCTION_ROW(DAT_CanEraseItem, ds::dat_can_erase_item),
    SCRIPT_FUNCTION_ROW(DAT_EraseItem, erase_item),
    SCRIPT_FUNCTION_ROW(DAT_EraseItem2, erase_item2),
    SCRIPT_FUNCTION_ROW(DAT_CanEquip, ds::dat_can_equip),
    SCRIPT_FUNCTION_ROW(DAT_Equip, ds::dat_equip),
    SCRIPT_FUNCTION_ROW(DAT_CanUnequip, can_unequip),
    SCRIPT_FUNCTION_ROW(DAT_Unequip, ds::dat_unequip),
    SCRIPT_FUNCTION_ROW(DAT_CanAddItem, can_add_to<kBag>),
    SCRIPT_FUNCTION_ROW(DAT_AddItem, add_to<kBag>),
    SCRIPT_FUNCTION_ROW(DAT_CanAddStorage, can_add_to<kStorage>),
    SCRIPT_FUNCTION_ROW(DAT_AddStorage, add_to<kStorage>),
    SCRIPT_FUNCTION_ROW(DAT_CanAllStorage, ds::dat_can_all_storage),
    SCRIPT_FUNCTION_ROW(DAT_AllStorage, ds::dat_all_storage),
    SCRIPT_FUNCTION_ROW(DAT_CanAddDelivery, can_add_to<kDelivery>),
    SCRIPT_FUNCTION_ROW(DAT_AddDelivery, add_to<kDelivery>),
};

}  // namespace

// Runs second in register_game_functions, between the party rows and the floor rows, and adds the
// whole table at once.
void plovik::script_api::register_item_functions() { AddLaterScriptFunctions(kRows); }
