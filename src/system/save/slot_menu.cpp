/*
 * Keeps the save and load menu items in step with the slot table. A refresh scans the slots if
 * needed, finds the newest normal and newest automatic save, clears the old default marks and then
 * rewrites both items of every slot. The menu handle is remembered between calls, so later
 * refreshes can pass null.
 */
#include "system/save/slot_menu.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <string>
#include <vector>

#include "platform/base/text_codec.h"
#include "system/save/save_slots.h"

namespace {

HMENU g_slot_menu = nullptr;

constexpr uint64_t kUnixEpochInFileTime = 116444736000000000ull;

// Each item marked as the default is put back at its place unmarked and
// without a label; only the submenus of `menu`'s first two submenus.
void clear_default_items(HMENU menu) {
  for (int top = 0; top < 2; ++top) {
    HMENU level = GetSubMenu(menu, top);
    if (!level) continue;
    for (int i = 0; i < GetMenuItemCount(level); ++i) {
      HMENU popup = GetSubMenu(level, i);
      if (!popup) continue;
      for (int k = 0; k < GetMenuItemCount(popup); ++k) {
        if (!(GetMenuState(popup, static_cast<UINT>(k), MF_BYPOSITION) & MF_DEFAULT)) continue;
        // The id must be read before the removal, after which position k belongs to the next item.
        // Inserting at k again keeps the count and the order, and set_item later finds the item by
        // this id to restore its label.
        const UINT id = GetMenuItemID(popup, k);
        RemoveMenu(popup, static_cast<UINT>(k), MF_BYPOSITION);
        InsertMenuA(popup, static_cast<UINT>(k), MF_BYPOSITION | MF_STRING, id, "");
      }
    }
  }
}

void set_item(HMENU menu, UINT id, bool grayed, bool is_default, const std::string& label) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  // The state is written as a whole, so an item grayed earlier becomes enabled again when its slot
  // gains a save.
  info.fMask = MIIM_STATE | MIIM_STRING;
  info.fState = (grayed ? MFS_GRAYED : MFS_ENABLED) | (is_default ? MFS_DEFAULT : 0);
  info.dwTypeData = const_cast<char*>(label.c_str());
  info.cch = static_cast<UINT>(label.size());
  // FALSE makes id a command id and not a position, so the item is found inside the nested
  // submenus.
  SetMenuItemInfoA(menu, id, FALSE, &info);
}

// An empty slot's label, or a damaged one's (its file holds no readable save).
const std::string& no_data_label(bool damaged) {
  static const std::string none = platform::utf8_to_cp932("データ無し");
  static const std::string broken = platform::utf8_to_cp932("データ破損");
  return damaged ? broken : none;
}

// strftime in the user's locale (LC_TIME from the environment).
std::string format_time(const char* format, const tm& local) {
  // Created on the first call and kept for the program's life; if it cannot be created, plain
  // strftime is used.
  static locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  char text[256];
  const size_t n = user ? strftime_l(text, sizeof text, format, &local, user)
                        : strftime(text, sizeof text, format, &local);
  return std::string(text, n);
}

}  // namespace

std::string FormatSlotLabel(const FILETIME& time, std::string_view title) {
  const uint64_t ticks = platform::filetime_value(time);
  // FILETIME counts 100 ns steps, 10,000,000 to the second: the epoch constant plus
  // 864,000,000,000 gives 86400, one day into 1970. Earlier times, such as an all-zero one, become
  // 0 because the unsigned subtraction would wrap.
  const time_t seconds =
      ticks >= kUnixEpochInFileTime ? static_cast<time_t>((ticks - kUnixEpochInFileTime) / 10000000) : 0;
  tm local{};
  localtime_r(&seconds, &local);
  std::string label = platform::utf8_to_cp932(format_time("%x", local)) + " " +
                      platform::utf8_to_cp932(format_time("%X", local)) + " " + std::string(title);
  if (label.size() > 1023) label.resize(1023);
  return label;
}

void UpdateSlotMenu(HMENU menu) {
  if (menu) g_slot_menu = menu;
  ScanSaveSlots(false);
  if (!g_slot_menu || !IsMenu(g_slot_menu)) return;
  // Each range has its own newest slot, so two slots can be marked; -1 for an empty range matches
  // no slot in the loop.
  const int32_t newest_normal = NewestUsedSlot(0, kFirstAutoSlot - 1);
  const int32_t newest_auto = NewestUsedSlot(kFirstAutoSlot, kLastAutoSlot);
  clear_default_items(g_slot_menu);
  const save_slot_table_t& table = save_slot_table();
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    const SaveSlotHeader& entry = table[slot];
    const std::string label = entry.used ? FormatSlotLabel(entry.time, FieldText(entry.header.title))
                                         : no_data_label(IsDamagedSlot(entry));
    const bool newest = slot == newest_normal || slot == newest_auto;
    // Slot 7 has save command 40407 and load command 40207. From slot 100 on the save item is
    // grayed, since those slots are not saved to by hand; the load item depends only on whether
    // the slot is used.
    set_item(g_slot_menu, static_cast<UINT>(kSaveCommandBase + slot), slot >= kFirstAutoSlot, newest, label);
    set_item(g_slot_menu, static_cast<UINT>(kLoadCommandBase + slot), !entry.used, newest, label);
  }
}
