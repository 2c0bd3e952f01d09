// The samples of a PCM wave file read piece by piece, from a loose file or,
// for a file only an archive holds, from the archive entry (read through the
// archive layer under its lock).
#pragma once

#include <cstdint>

#include "framework/sound/riff_wave.h"
#include "platform/base/files.h"
#include "platform/base/local_heap.h"

class wave_stream_t {
 public:
  wave_stream_t() = default;
  ~wave_stream_t() { close(); }
  wave_stream_t(const wave_stream_t&) = delete;
  wave_stream_t& operator=(const wave_stream_t&) = delete;

  // Reads the header (logging a damaged or unsupported file) and positions
  // at the first sample.
  bool open(const char* path);
  void close();
  bool is_open() const { return open_; }
  const wave_info_t& info() const { return info_; }
  uint32_t data_size() const { return info_.data_size; }

  // Positions at sample byte `offset`.
  bool seek(uint32_t offset);
  // Reads up to `size` sample bytes; fewer at the end of the data or after a
  // failed read.
  uint32_t read(uint8_t* out, uint32_t size);

 private:
  bool open_ = false;
  wave_info_t info_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  local_block_t<uint8_t> entry_;  // the whole archive entry
  uint32_t entry_size_ = 0;
  uint32_t position_ = 0;  // of the next sample byte
};
