/*
 * Keeps the table of save slots and picks the slots for automatic saves. A scan fills the table
 * from the files on disk once, and again only when forced; after that, saves and loads adjust
 * single entries. The automatic slots form a ring: FindNewestAutoSlot finds where it stands and
 * NextAutoSlot steps on from there. Command ids and file numbers are translated to and from slots
 * here too.
 */
#include "system/save/save_slots.h"

#include <cstring>
#include <string>

#include "platform/base/text_codec.h"
#include "plib/archive.h"
#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/resource_path.h"
#include "system/save/save_hooks.h"
#include "system/save/slot_layout.h"

namespace {

save_slot_table_t make_table() {
  save_slot_table_t table;
  for (SaveSlotHeader& entry : table) ResetSlotEntry(entry);
  return table;
}

// Subtracts in 64 bits so that a command below the base goes negative instead of wrapping. With
// base 40200, command 40203 gives slot 3 and 40199 gives -1.
int32_t command_to_slot(uint32_t command, int32_t base) {
  const int64_t slot = static_cast<int64_t>(command) - base;
  return slot >= 0 && slot < kSlotCount ? static_cast<int32_t>(slot) : -1;
}

int32_t compare(const FILETIME& a, const FILETIME& b) {
  const uint64_t x = platform::filetime_value(a), y = platform::filetime_value(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

save_slot_table_t& save_slot_table() {
  static save_slot_table_t table = make_table();
  return table;
}

auto_slot_state_t& AutoSlotState() {
  static auto_slot_state_t state;
  return state;
}

int32_t SaveCommandToSlot(uint32_t command) { return command_to_slot(command, kSaveCommandBase); }
int32_t LoadCommandToSlot(uint32_t command) { return command_to_slot(command, kLoadCommandBase); }

// An empty string stands for a path that could not be had; a scan skips such a slot.
std::wstring SaveFilePath(int32_t number) {
  const wchar_t* path = GetUserPathW(USER_FOLDER::SAVE, number);
  return path ? std::wstring(path) : std::wstring();
}

// File numbers run one ahead of slots: slot 0 is file 1.
std::wstring SlotFilePath(int32_t slot) { return SaveFilePath(slot + 1); }

// Swaps the last four characters, so it relies on a three-letter extension; a shorter path is
// returned unchanged.
std::wstring SlotThumbnailPath(int32_t slot) {
  std::wstring path = SlotFilePath(slot);
  if (path.size() >= 4) path.replace(path.size() - 4, 4, L".bmp");
  return path;
}

std::wstring WorkFilePath(const wchar_t* suffix) {
  std::wstring path = SaveFilePath(kWorkFileNumber);
  if (path.size() >= 4) path.replace(path.size() - 4, 4, suffix);
  return path;
}

bool ReadSlotFileHeader(const wchar_t* path, SlotFileHeader& header, uint32_t& unpacked,
                        std::string* reason) {
  unpacked = 0;
  loaded_file_t file = LoadFileOwned(path);
  if (!file) {
    if (reason) *reason = "cannot be read";
    return false;
  }
  return ReadSlotHeaderBytes({file.data(), file.size()}, header, unpacked, reason);
}

bool ReadSlotHeaderBytes(std::span<const uint8_t> file, SlotFileHeader& header, uint32_t& unpacked,
                         std::string* reason) {
  unpacked = 0;
  // The whole file is checked as a load checks it, so that a slot the table
  // shows as used can be loaded; only the header is kept.
  SaveRecord record;
  if (!ParseCompressedSlotFile(file, record, reason)) return false;
  // Read straight from the file bytes, and only after the parse has accepted them.
  unpacked = plovik::layout::read(file.data(), plovik::layout::field_t<uint32_t>{"unpacked", 4});
  header = record.header;
  return true;
}

// Each entry is cleared first, so a slot without a file ends up empty. A file that is there
// becomes either used or damaged.
void ScanSaveSlots(bool force) {
  auto_slot_state_t& state = AutoSlotState();
  if (force) state.scanned = false;
  if (state.scanned) return;
  save_slot_table_t& table = save_slot_table();
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    SaveSlotHeader& entry = table[slot];
    ZeroSlotEntry(entry);
    const std::wstring path = SlotFilePath(slot);
    file_entry_t found;
    if (path.empty() || !FindFileEntry(path.c_str(), &found)) continue;
    SlotFileHeader header;
    uint32_t unpacked = 0;
    std::string reason;
    if (ReadSlotFileHeader(path.c_str(), header, unpacked, &reason)) {
      // A file can parse and still hold no save, so the sizes and the marker are checked as well.
      if (unpacked != 0 && header.total_size != 0 && header.marker == kSlotMarker) {
        entry.header = header;
        entry.time = found.last_write;
        entry.used = 1;
        continue;
      }
      reason = "holds no save (its header has no save marker)";
    }
    // A file is there but no save can be read from it: the slot says so
    // rather than show as empty.
    entry.damaged = 1;
    LogPrintf("%s:%s: error. %s: %s", "saveload", "ScanSaveSlots", platform::wide_to_cp932(path).c_str(),
              reason.c_str());
  }
  state.scanned = true;
}

int32_t FindNewestAutoSlot() {
  auto_slot_state_t& state = AutoSlotState();
  // With no used automatic slot this start value stands, and the next step wraps round to the
  // first slot.
  state.current = kLastAutoSlot;
  ScanSaveSlots(false);
  const save_slot_table_t& table = save_slot_table();
  FILETIME best{};
  for (int32_t slot = kFirstAutoSlot; slot <= kLastAutoSlot; ++slot) {
    // Equal times go to the later slot.
    if (table[slot].used && compare(best, table[slot].time) <= 0) {
      best = table[slot].time;
      state.current = slot;
    }
  }
  // Of a leading run of used slots carrying the newest time, the last one.
  for (int32_t slot = kFirstAutoSlot; slot <= kLastAutoSlot; ++slot) {
    // With times 5, 5, 3, 5 the loop above stops at the fourth slot; this one moves back to the
    // second, so the next save replaces the older third. With 3, 5, 5 it breaks at once and the
    // third slot stays.
    if (!table[slot].used) continue;
    if (compare(table[slot].time, best) != 0) break;
    state.current = slot;
  }
  return state.current;
}

// Moves the ring on by one and remembers the new place, so each call may give another slot.
int32_t NextAutoSlot() {
  auto_slot_state_t& state = AutoSlotState();
  if (state.current < 0) FindNewestAutoSlot();
  // A save within a second of loading an automatic slot goes back into that slot, so that loading
  // does not use up another one.
  if (state.current == state.last_loaded && SaveSystemHooks().monotonic_time() < state.last_load_time + 1.0)
    return state.current;
  // Ends that exception: once the ring has moved, the loaded slot is no longer special.
  state.last_loaded = -1;
  int32_t next = state.current + 1;
  if (!IsAutoSlot(next)) next = kFirstAutoSlot;
  state.current = next;
  return next;
}

// Reads the table as it stands, without scanning. Of equal times the lowest slot wins, and -1
// means none in the range is used; both bounds must be valid slots.
int32_t NewestUsedSlot(int32_t first, int32_t last) {
  const save_slot_table_t& table = save_slot_table();
  int32_t newest = -1;
  for (int32_t slot = first; slot <= last; ++slot)
    if (table[slot].used && (newest < 0 || compare(table[slot].time, table[newest].time) > 0)) newest = slot;
  return newest;
}
