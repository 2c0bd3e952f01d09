// File-level slot operations of the save and load menus: copy, swap and
// delete, each backed up first and rolled back when a step fails.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"

// Copy with overwrite, retried on sharing, lock and mapped-file errors (ten
// tries 50 ms apart); 0 or the last error (-1 when that was 0); 3 for an
// empty name.
DWORD CopyFileRetry(const wchar_t* target, const wchar_t* source);
// Delete with the same retries; a missing file counts as done.
bool DeleteFileRetry(const wchar_t* path);
// The target becomes a copy of the source, or absent when the source is.
bool MirrorFile(const wchar_t* target, const wchar_t* source);

bool CopySaveSlot(int32_t destination, int32_t source);
bool SwapSaveSlots(int32_t first, int32_t second);
bool DeleteSaveSlot(int32_t slot);
