// Saving and loading a game through the slots: the two save records, the
// save point's record, the slot writes and loads, the consumed interrupt
// save, and the global file of memory-kept script variables.
#pragma once

#include <cstdint>

#include "system/save/slot_file.h"

// Results of the save and load operations.
enum save_result_t : int32_t {
  kSaveDone = 0,
  kSaveUnreadable = 1,
  kSaveUnwritable = 2,
  kSaveDataError = 3,
  kSaveNoSlot = 4,
  kSaveDeclined = 5,
};

// The pending record (every slot but the interrupt slot) and the interrupt record.
SaveRecord& PendingSaveRecord();
SaveRecord& InterruptSaveRecord();

// kind 0: the pending record and the next automatic slot; 1: the interrupt
// record and its slot.
int32_t SaveScriptData(const char* title, const char* label, bool save_now, bool ask, bool force,
                       int32_t kind);
int32_t SaveGameData(uint32_t command, bool ask, bool force);
int32_t LoadGameData(uint32_t command, bool warn);
bool InitSaveSystem();
bool RestoreMemoryVars();
bool Script_RedefinitionMemoryVar(const char* name);

// The product version word of the executable's version record.
uint32_t SaveProductVersion();
// A script file or label read from a slot that may be used to resume: a
// plain base name without separators, drive or "..".
bool IsPlainScriptName(const char* name);
