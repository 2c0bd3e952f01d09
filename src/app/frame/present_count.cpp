/*
 * Adds one to a 64-bit counter in a memory-mapped file for each call of CountFramePresented. The
 * first call looks up the path and maps the file; g_checked records the attempt even when it
 * fails, so a missing variable or a bad file is not tried again before ResetPresentCount.
 */
#include "app/frame/present_count.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "plib/log.h"

namespace {

bool g_checked = false;
uint64_t* g_count = nullptr;  // in the shared mapping

uint64_t* MapCount(const char* path) {
  const int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    LogPrintf("frames: the present count file \"%s\" cannot be opened (%s); frames are not counted", path,
              std::strerror(errno));
    return nullptr;
  }
  struct stat info {};
  void* mapped = MAP_FAILED;
  // A file shorter than eight bytes is extended first, since touching the mapping of an empty file
  // would raise SIGBUS. A longer file keeps its old value and counting goes on from there.
  if (fstat(fd, &info) == 0 && (info.st_size >= static_cast<off_t>(sizeof(uint64_t)) ||
                                ftruncate(fd, sizeof(uint64_t)) == 0))
    mapped = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // Saved before close, which may overwrite errno.
  const int error = errno;
  close(fd);
  if (mapped == MAP_FAILED) {
    LogPrintf("frames: the present count file \"%s\" cannot be mapped (%s); frames are not counted", path,
              std::strerror(error));
    return nullptr;
  }
  return static_cast<uint64_t*>(mapped);
}

}  // namespace

void CountFramePresented() {
  if (!g_checked) {
    g_checked = true;
    if (const char* path = std::getenv(kPresentCountFileVariable)) g_count = MapCount(path);
  }
  // A reader on another process sees whole values.
  if (g_count) std::atomic_ref<uint64_t>(*g_count).fetch_add(1, std::memory_order_relaxed);
}

void ResetPresentCount() {
  if (g_count) munmap(g_count, sizeof(uint64_t));
  g_count = nullptr;
  g_checked = false;
}
