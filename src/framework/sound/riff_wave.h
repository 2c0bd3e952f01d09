// The header of a RIFF "WAVE" file, read chunk by chunk: the "fmt " chunk and
// where the "data" chunk's samples lie, whatever other chunks come before.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dsound/dsound.h"

struct wave_info_t {
  // Only the first 16 bytes are filled (cbSize stays 0). A format tag of
  // WAVE_FORMAT_EXTENSIBLE is replaced by the tag of its sub-format.
  WAVEFORMATEX format{};
  uint32_t data_offset = 0;  // of the first sample byte in the file
  uint32_t data_size = 0;    // as the "data" chunk announces it
};

enum class riff_result_t {
  ok,
  need_more,  // the bytes end before the "data" chunk's header: read `needed` bytes
  not_riff,   // does not begin "RIFF" .... "WAVE"
  damaged,    // a chunk runs past 4 GiB, "fmt " is too short, or "data" comes first
};

// Reads a file's first `size` bytes. On ok, `info` describes the file; on
// need_more, `needed` is the prefix length that reaches further; on damaged,
// `error` names the fault (a static text).
riff_result_t ParseRiffWave(const uint8_t* bytes, size_t size, wave_info_t* info, size_t* needed,
                            const char** error);

// Little-endian readers of the sound formats.
inline uint16_t read_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t read_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
