// Ogg Vorbis files held in memory, decoded to 16-bit little-endian PCM with
// libvorbisfile through memory callbacks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/local_heap.h"
#include "platform/dsound/dsound.h"

// Errors of our own beside libvorbisfile's negative codes.
constexpr int kOggUnsupportedFormat = -1000;  // channels or rate a buffer cannot play
constexpr int kOggNoLength = -1001;           // the stream does not tell its length
constexpr int kOggFormatChange = -1002;       // a chained stream changes channels or rate
constexpr int kOggNothingDecoded = -1003;     // the headers read, but not one sample decodes

// The memory source of the decoder: read copies whole items up to the end;
// seek takes SEEK_SET, SEEK_CUR and SEEK_END and returns the new position
// clamped to the size, or -1 for a negative one; tell gives the position.
struct ogg_memory_t {
  const uint8_t* data;
  size_t size;
  size_t position;
};

struct ogg_decoded_t {
  WAVEFORMATEX format{};       // PCM, 16 bits, the stream's channels and rate
  uint64_t total_bytes = 0;    // sample count × channels × 2, as the stream tells it
  local_block_t<uint8_t> pcm;  // a local-heap block of `capacity` bytes
  size_t capacity = 0;
  size_t size = 0;  // bytes decoded into it
};

// Decodes into a new block, never more than `max_bytes`. With `room` other
// than 0 the block is exactly `room` bytes (at most that much is decoded);
// otherwise it is as large as the stream's length (grown as needed when the
// length looks damaged). Returns 0, or an error code (libvorbisfile's or one
// of the above); the block then holds what was decoded before the error.
int DecodeOggVorbis(const uint8_t* data, size_t size, size_t max_bytes, size_t room, ogg_decoded_t* decoded);

// The log text of an error code.
const char* OggVorbisErrorText(int code);
