/*
 * Turns a compressed Ogg Vorbis image in memory into one block of PCM samples. DecodeOggVorbis
 * gives libvorbisfile a cursor over the caller's bytes and four stdio-like callbacks that work on
 * it, then checks the format, sizes the block and pulls samples until the stream ends, the limit
 * is reached or an error comes. A small owner closes the decoder on each way out.
 * OggVorbisErrorText turns the result code into text for the log.
 */
#include "framework/sound/ogg_vorbis.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// With 10 bytes held, the position at 4 and items of 4, one item is copied and 2 bytes stay
// unread. The test for a zero item size also guards the division below.
size_t memory_read(void* out, size_t item, size_t count, void* source) {
  auto* m = static_cast<ogg_memory_t*>(source);
  if (!m || item == 0) return 0;
  size_t whole = (m->size - m->position) / item;
  size_t n = std::min(count, whole);
  std::memcpy(out, m->data + m->position, n * item);
  m->position += n * item;
  return n;
}

int memory_seek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<ogg_memory_t*>(source);
  if (!m) return -1;
  ogg_int64_t base = 0;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = static_cast<ogg_int64_t>(m->position);
      break;
    case SEEK_END:
      base = static_cast<ogg_int64_t>(m->size);
      break;
    default:
      return -1;
  }
  ogg_int64_t target = base + offset;
  if (offset < 0 && target > base) return -1;  // overflow
  if (target < 0) return -1;
  // A seek past the end stops at the end: in 100 bytes, SEEK_SET with 150 gives 100. This keeps
  // position at or below size, without which the subtraction in memory_read would wrap.
  if (static_cast<uint64_t>(target) > m->size) target = static_cast<ogg_int64_t>(m->size);
  m->position = static_cast<size_t>(target);
  return static_cast<int>(std::min<ogg_int64_t>(target, 0x7FFFFFFF));
}

// There is nothing to free: the bytes belong to the caller and the cursor is a local of
// DecodeOggVorbis.
int memory_close(void* source) { return source ? 0 : -1; }

long memory_tell(void* source) {
  auto* m = static_cast<ogg_memory_t*>(source);
  return m ? static_cast<long>(m->position) : -1;
}

// Decode step: the largest read handed to ov_read at once.
constexpr size_t kReadStep = 16384;

// `open` is set once ov_open_callbacks has succeeded, because a failed open leaves nothing for
// ov_clear to release.
struct vorbis_file_t {
  OggVorbis_File file{};
  bool open = false;
  ~vorbis_file_t() {
    if (open) ov_clear(&file);
  }
};

}  // namespace

int DecodeOggVorbis(const uint8_t* data, size_t size, size_t max_bytes, size_t room, ogg_decoded_t* decoded) {
  decoded->pcm.reset();
  decoded->capacity = decoded->size = 0;
  // Declared before `vf` so that it outlives it: ov_clear calls the close callback with this
  // address.
  ogg_memory_t source{data, size, 0};
  ov_callbacks callbacks{memory_read, memory_seek, memory_close, memory_tell};
  vorbis_file_t vf;
  int error = ov_open_callbacks(&source, &vf.file, nullptr, 0, callbacks);
  if (error < 0) return error;
  vf.open = true;
  const vorbis_info* info = ov_info(&vf.file, -1);
  if (!info || info->channels < 1 || info->channels > 2 || info->rate < DSBFREQUENCY_MIN ||
      info->rate > DSBFREQUENCY_MAX)
    return kOggUnsupportedFormat;
  const int channels = info->channels;
  const long rate = info->rate;
  WAVEFORMATEX& f = decoded->format;
  f = WAVEFORMATEX{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.nSamplesPerSec = static_cast<DWORD>(rate);
  f.wBitsPerSample = 16;
  f.nBlockAlign = static_cast<WORD>(channels * 2);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  ogg_int64_t samples = ov_pcm_total(&vf.file, -1);
  if (samples < 0) return kOggNoLength;
  decoded->total_bytes = static_cast<uint64_t>(samples) * static_cast<uint64_t>(channels) * 2;

  // The output is sized once from the stream's length, within what the
  // compressed bytes can plausibly hold, so a damaged length cannot reserve
  // gigabytes; a block that proves too small grows.
  const size_t limit = room ? std::min(room, max_bytes)
                            : static_cast<size_t>(std::min<uint64_t>(decoded->total_bytes, max_bytes));
  // Without `room`, 1000 compressed bytes reserve at most 64000 + 1048576 = 1112576 bytes at
  // first, however long the stream claims to be.
  size_t capacity = room ? limit : std::min<size_t>(limit, size * 64 + (1u << 20));
  decoded->pcm.reset(static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, capacity)));
  if (!decoded->pcm) return OV_EFAULT;
  decoded->capacity = capacity;
  for (;;) {
    // Reaching the limit counts as success even if the stream holds more; a caller can compare
    // size with total_bytes to see a cut.
    if (decoded->size == limit) break;
    if (decoded->size == decoded->capacity) {
      // Here size is below the limit, so capacity is too and doubling makes real room; the read
      // step below is thus never 0. The old block is kept until the copy is done, so a failed
      // allocation still leaves the samples decoded so far.
      const size_t grown = std::min(limit, decoded->capacity * 2);
      local_block_t<uint8_t> larger(static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, grown)));
      if (!larger) return OV_EFAULT;
      std::memcpy(larger.get(), decoded->pcm.get(), decoded->size);
      decoded->pcm = std::move(larger);
      decoded->capacity = grown;
    }
    // Each read is bounded by the room left, so the decoder never writes past it.
    const size_t step = std::min(decoded->capacity - decoded->size, kReadStep);
    int section = 0;
    // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, matching the format
    // filled in above.
    long got = ov_read(&vf.file, reinterpret_cast<char*>(decoded->pcm.get() + decoded->size),
                       static_cast<int>(step), 0, 2, 1, &section);
    if (got < 0) return static_cast<int>(got);
    if (got == 0) break;
    decoded->size += static_cast<size_t>(got);
    const vorbis_info* now = ov_info(&vf.file, section);
    if (!now || now->channels != channels || now->rate != rate) return kOggFormatChange;
  }
  // Headers without audio (a file cut short, or damaged audio pages) are a
  // failed decode like any other, not a silent empty sound.
  if (decoded->size == 0) return kOggNothingDecoded;
  return 0;
}

// OV_EFAULT also stands for a failed allocation in DecodeOggVorbis. Success (0) has no text of its
// own and falls to the default.
const char* OggVorbisErrorText(int code) {
  switch (code) {
    case OV_EVERSION:
      return "Vorbis version mismatch.";
    case OV_EBADHEADER:
      return "Invalid Vorbis bitstream header.";
    case OV_ENOTVORBIS:
      return "Bitstream does not contain any Vorbis data.";
    case OV_EFAULT:
      return "Internal logic fault; indicates a bug or heap/stack corruption.";
    case OV_EREAD:
      return "A read from media returned an error.";
    case OV_HOLE:
      return "Interruption in the data.";
    case OV_EBADLINK:
      return "Invalid stream section.";
    case OV_EBADPACKET:
      return "Invalid packet.";
    case OV_EINVAL:
      return "Invalid argument value.";
    case kOggUnsupportedFormat:
      return "Unsupported channel count or sample rate.";
    case kOggNoLength:
      return "The stream does not tell its length.";
    case kOggFormatChange:
      return "A chained stream changes its format.";
    case kOggNothingDecoded:
      return "The stream holds no decodable samples.";
    default:
      return "unknown error.";
  }
}
