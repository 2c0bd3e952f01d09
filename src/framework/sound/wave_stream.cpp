/*
 * Streams wave samples from one of two sources chosen in open: a file handle for a loose file, or
 * a memory copy of an archive entry. A valid file_ tells seek and read which one applies.
 * position_ counts from the first sample, not from the start of the file.
 */
#include "framework/sound/wave_stream.h"

#include <algorithm>
#include <cstring>

#include "framework/sound/wave_data.h"
#include "platform/base/text_codec.h"
#include "plib/archive.h"
#include "plib/log.h"

bool wave_stream_t::open(const char* path) {
  // Drops the previous source, so one object can be opened again and again.
  close();
  if (!ReadWaveInfo(path, &info_)) return false;
  file_entry_a_t entry;
  bool from_archive = false;
  if (!FileExists(path, &entry, &from_archive)) return false;
  if (!from_archive) {
    file_ = platform::open_found_file(entry.os_path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    if (file_ == INVALID_HANDLE_VALUE) return false;
  } else {
    // Archive entries inflate from their start only, so the whole entry is
    // read once and streamed from memory.
    const std::wstring wide = platform::cp932_to_wide(path);
    DWORD size = 0;
    // The first call has no buffer and only asks for the size; the second fills the block.
    if (!ReadArchiveEntry(wide.c_str(), entry, nullptr, 0, &size)) return false;
    entry_.reset(static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, size)));
    if (!entry_) return false;
    DWORD count = 0;
    if (!ReadArchiveEntry(wide.c_str(), entry, entry_.get(), size, &count)) {
      entry_.reset();
      return false;
    }
    entry_size_ = count;
  }
  // Must precede seek, which refuses a stream that is not open.
  open_ = true;
  return seek(0);
}

void wave_stream_t::close() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  entry_.reset();
  entry_size_ = 0;
  position_ = 0;
  open_ = false;
}

bool wave_stream_t::seek(uint32_t offset) {
  if (!open_) return false;
  position_ = std::min(offset, info_.data_size);
  if (file_ == INVALID_HANDLE_VALUE) return true;
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(info_.data_offset) + position_;
  return SetFilePointerEx(file_, to, nullptr, FILE_BEGIN) != FALSE;
}

uint32_t wave_stream_t::read(uint8_t* out, uint32_t size) {
  if (!open_) return 0;
  // seek and read keep position_ within data_size, so the subtraction cannot wrap.
  size = std::min(size, info_.data_size - position_);
  uint32_t got = 0;
  if (file_ != INVALID_HANDLE_VALUE) {
    DWORD n = 0;
    if (!ReadFile(file_, out, size, &n, nullptr)) n = 0;
    got = n;
  } else {
    const uint64_t at = uint64_t{info_.data_offset} + position_;
    // An entry shorter than its header implies gives fewer bytes, or 0 past its end.
    if (at < entry_size_) got = static_cast<uint32_t>(std::min<uint64_t>(size, entry_size_ - at));
    if (got) std::memcpy(out, entry_.get() + at, got);
  }
  position_ += got;
  return got;
}
