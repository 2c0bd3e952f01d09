// The 111 save slots: numbering, the command maps, the slot table filled
// from the slot files, the file names of slots and their thumbnails, and the
// rotation of the automatic slots.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "system/save/slot_file.h"

constexpr int32_t kSlotCount = 111;
constexpr int32_t kFirstAutoSlot = 100;
constexpr int32_t kLastAutoSlot = 109;
constexpr int32_t kInterruptSlot = 110;
constexpr int32_t kSaveCommandBase = 40400;
constexpr int32_t kLoadCommandBase = 40200;
// File numbers besides the slots' own (slot + 1).
constexpr int32_t kWorkFileNumber = 112;
constexpr int32_t kConsumedInterruptFileNumber = 311;
constexpr int32_t kGlobalFileNumber = 980;

inline bool IsNormalSlot(int32_t slot) { return slot >= 0 && slot < kFirstAutoSlot; }
inline bool IsAutoSlot(int32_t slot) { return slot >= kFirstAutoSlot && slot <= kLastAutoSlot; }
inline bool IsSlot(int32_t slot) { return slot >= 0 && slot < kSlotCount; }

using save_slot_table_t = std::array<SaveSlotHeader, kSlotCount>;
save_slot_table_t& save_slot_table();

// The command id's slot, or -1.
int32_t SaveCommandToSlot(uint32_t command);
int32_t LoadCommandToSlot(uint32_t command);

// "...\save\save%03d.dat" of a file number, and a slot's file and thumbnail.
std::wstring SaveFilePath(int32_t number);
std::wstring SlotFilePath(int32_t slot);
std::wstring SlotThumbnailPath(int32_t slot);
// save112.dat with ".dat" replaced by `suffix` (".snap.wrk" ...).
std::wstring WorkFilePath(const wchar_t* suffix);

// Fills the table from the slot files; without force only once until the
// next forced scan.
void ScanSaveSlots(bool force);
// The header of a slot file whose whole contents pass the checks of a load
// (`ParseCompressedSlotFile`); false when the file is missing or damaged,
// with the reason in `reason` when given. The unpacked size recorded in the
// file comes back in `unpacked`.
bool ReadSlotFileHeader(const wchar_t* path, SlotFileHeader& header, uint32_t& unpacked,
                        std::string* reason = nullptr);
// The same over the bytes of a slot file.
bool ReadSlotHeaderBytes(std::span<const uint8_t> file, SlotFileHeader& header, uint32_t& unpacked,
                         std::string* reason = nullptr);
// The slot's file is there but holds no readable save.
inline bool IsDamagedSlot(const SaveSlotHeader& entry) { return !entry.used && entry.damaged; }

// The automatic-slot rotation.
struct auto_slot_state_t {
  int32_t current = -1;      // not yet searched
  int32_t last_loaded = -2;  // no load yet
  double last_load_time = 0;
  bool scanned = false;
};
auto_slot_state_t& AutoSlotState();
int32_t FindNewestAutoSlot();
int32_t NextAutoSlot();
// The newest used slot among [first, last]; ties go to the lower slot; -1 none.
int32_t NewestUsedSlot(int32_t first, int32_t last);

// Start-up state of the table, the records and the rotation (tests use it).
void ResetSaveSlotState();
