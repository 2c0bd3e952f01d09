// Writes that never leave a half-written file: the data goes to a new
// temporary file in the target's folder, which is then moved over the target.
#pragma once

#include "platform/base/win_types.h"

// Writes `size` bytes (none without data) to `path` through a temporary file
// "KES....TMP" beside it. With `flush` the temporary file is synced once
// before the move and the folder once after it, so that even a system crash
// leaves the old target or the whole new one; without, nothing is synced (for
// files a crash of the system may cost, never the program's own crash).
// A size of 0 creates or truncates the target directly. A missing target
// folder is created. On failure the temporary file is removed and the target
// keeps its old contents; a target that did not exist is not left behind
// half-written either.
bool SaveFileSafely(const wchar_t* path, const void* data, DWORD size, bool flush);
