// The calling thread's last system error code, and the translation of POSIX
// errors into the system codes the game tests for.
#pragma once

#include "platform/base/win_types.h"

DWORD GetLastError();
void SetLastError(DWORD code);

namespace platform {
// The system code for an errno value (ENOENT is ERROR_FILE_NOT_FOUND; callers
// that know a folder is missing report ERROR_PATH_NOT_FOUND themselves).
DWORD error_from_errno(int error);
// SetLastError(error_from_errno(error)).
void set_last_error_from_errno(int error);
}  // namespace platform
