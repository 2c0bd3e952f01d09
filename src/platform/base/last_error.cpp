/*
 * Keeps one last-error code per thread and folds errno values into the smaller set of system
 * codes. set_last_error_from_errno joins the two: it translates, then stores through SetLastError,
 * so a failure on one thread does not disturb the code another thread is about to read.
 */
#include "platform/base/last_error.h"

#include <cerrno>

namespace {
thread_local DWORD last_error = ERROR_SUCCESS;
}

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD code) { last_error = code; }

namespace platform {

DWORD error_from_errno(int error) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EFBIG:
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EIO:
      return ERROR_READ_FAULT;
    case ENOTSUP:
      return ERROR_NOT_SUPPORTED;
    // An errno without a case of its own still comes out as an error, so only errno 0 turns into
    // ERROR_SUCCESS.
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

void set_last_error_from_errno(int error) { SetLastError(error_from_errno(error)); }

}  // namespace platform
