// MPEG audio (a bare MP3 file, or the "data" chunk of a wave file whose
// format is MPEG layer 3), converted to 16-bit PCM by the audio compression
// manager.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dsound/acm.h"

// The layer III format record the converter is given, from the first frame
// header (4 bytes). False for a header that is not MPEG audio or that holds a
// reserved version, layer, bit-rate or sample-rate index.
bool ParseMpegFrameHeader(const uint8_t* header, MPEGLAYER3WAVEFORMAT* record);

// True when the bytes begin with a frame's sync (0xFF, then three set bits).
inline bool LooksLikeMpegFrame(const uint8_t* bytes, size_t size) {
  return size >= 4 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

struct mpeg_conversion_t {
  WAVEFORMATEX format{};  // the PCM format suggested for the source
  uint32_t estimate = 0;  // the converter's output size estimate for the whole source
};

// Sizes the conversion of `size` source bytes: the suggested PCM format and
// the output estimate. Returns the compression manager's result.
MMRESULT PrepareMpegConversion(const MPEGLAYER3WAVEFORMAT& record, uint32_t size,
                               mpeg_conversion_t* conversion);
// Converts the source into `out` (`out_size` bytes; what the conversion does
// not fill is left as it is). Returns the compression manager's result.
MMRESULT ConvertMpegAudio(const MPEGLAYER3WAVEFORMAT& record, const mpeg_conversion_t& conversion,
                          const uint8_t* source, uint32_t size, uint8_t* out, uint32_t out_size);

// The log text of a compression-manager result.
const char* AcmErrorText(MMRESULT code);
