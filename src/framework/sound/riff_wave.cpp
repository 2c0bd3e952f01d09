/*
 * Finds the sample format and the sample bytes of a RIFF WAVE file from a prefix of it. The parser
 * keeps no state between calls: on need_more the caller reads at least `needed` bytes from the
 * file's start and calls again, and the walk restarts at the first chunk. It ends at the "data"
 * header, so the samples themselves need not be in memory.
 */
#include "framework/sound/riff_wave.h"

#include <cstring>

namespace {
constexpr WORD kWaveFormatExtensible = 0xFFFE;
constexpr size_t kRiffHeader = 12;
constexpr size_t kChunkHeader = 8;
}  // namespace

riff_result_t ParseRiffWave(const uint8_t* bytes, size_t size, wave_info_t* info, size_t* needed,
                            const char** error) {
  *needed = 0;
  *error = nullptr;
  if (size < kRiffHeader) {
    if (size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0) {
      *needed = kRiffHeader;
      return riff_result_t::need_more;
    }
    return riff_result_t::not_riff;
  }
  if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return riff_result_t::not_riff;

  bool have_format = false;
  uint64_t at = kRiffHeader;
  for (;;) {
    // A bare 12-byte prefix asks for 20 bytes, enough for the first chunk's header.
    if (at + kChunkHeader > size) {
      *needed = static_cast<size_t>(at + kChunkHeader);
      return riff_result_t::need_more;
    }
    const uint8_t* chunk = bytes + at;
    const uint32_t length = read_le32(chunk + 4);
    const uint64_t body = at + kChunkHeader;
    if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) {
        *error = "data chunk before fmt chunk.";
        return riff_result_t::damaged;
      }
      // The offset is stored in 32 bits, and a chunk starting just below 4 GiB can have its body
      // beyond that.
      if (body > 0xFFFFFFFFu) {
        *error = "data chunk beyond 4 GiB.";
        return riff_result_t::damaged;
      }
      info->data_offset = static_cast<uint32_t>(body);
      info->data_size = length;
      return riff_result_t::ok;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) {
        *error = "fmt chunk too short.";
        return riff_result_t::damaged;
      }
      // The basic fields take 16 bytes; 26 also covers the sub-format tag at bytes 24 and 25. A
      // chunk of 18 bytes therefore needs 16 of them, one of 40 needs 26.
      const uint64_t wanted = body + (length >= 26 ? 26 : 16);
      if (wanted > size) {
        *needed = static_cast<size_t>(wanted);
        return riff_result_t::need_more;
      }
      const uint8_t* f = bytes + body;
      WAVEFORMATEX& w = info->format;
      w = WAVEFORMATEX{};
      w.wFormatTag = read_le16(f);
      w.nChannels = read_le16(f + 2);
      w.nSamplesPerSec = read_le32(f + 4);
      w.nAvgBytesPerSec = read_le32(f + 8);
      w.nBlockAlign = read_le16(f + 12);
      w.wBitsPerSample = read_le16(f + 14);
      // The extensible form keeps the real tag in the first two bytes of its
      // sub-format GUID.
      if (w.wFormatTag == kWaveFormatExtensible && length >= 26) w.wFormatTag = read_le16(f + 24);
      have_format = true;
    }
    // Chunks are padded to an even length.
    at = body + length + (length & 1u);
    if (at > 0xFFFFFFFFu) {
      *error = "chunk beyond 4 GiB.";
      return riff_result_t::damaged;
    }
  }
}
