// Writes that never leave a half-written file: the data goes to a new
// temporary file in the target's folder, which is then moved over the target.
#pragma once

#include "platform/base/win_types.h"

// Writes `size` bytes (none without data) to `path` through a temporary file
// "KES....TMP" beside it, flushed (and the move written through) when asked.
// A size of 0 creates or truncates the target directly. A missing target
// folder is created. On failure the temporary file is removed and the target
// keeps its old contents; a target that did not exist is not left behind
// half-written either.
bool SaveFileSafely(const wchar_t* path, const void* data, DWORD size, bool flush);
