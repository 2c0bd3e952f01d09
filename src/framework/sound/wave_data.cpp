/*
 * Turns sound files into PCM in memory. LoadWaveData reads the whole file or just a prefix through
 * load_prefix, and DecodeWaveData picks a decoder by the leading bytes: MPEG audio, Ogg, or else
 * RIFF, whose data chunk may lead on to decode_mpeg. The decoders share one contract: a null data
 * pointer asks for the size alone, gain is applied last, and 0 means failure, though the format
 * may already have been written by then. ReadWaveInfo uses the same prefix reading but stops at
 * the header, for callers that stream the samples themselves.
 */
#include "framework/sound/wave_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/sound/mpeg_audio.h"
#include "framework/sound/ogg_vorbis.h"
#include "platform/base/local_heap.h"
#include "plib/archive.h"
#include "plib/file_load.h"
#include "plib/log.h"

namespace {

// Bytes read beyond the requested limit for the header of a canonical file.
constexpr uint32_t kHeaderBytes = 44;
// Header reads of a file whose "data" chunk lies beyond the first prefix.
constexpr int kMaxPrefixReads = 8;
constexpr size_t kId3HeaderBytes = 10;
constexpr size_t kId3v1Bytes = 128;

// A null path is replaced by a text, since %s must not receive a null pointer.
void log_wave_error(const char* path, const char* text) {
  LogPrintf("%s:Wave Error(%s): %s", "dslib", path ? path : "(NULL)", text);
}

// Requiring the block size to match channels and bits, 2 * 16 / 8 = 4 for 16-bit stereo, also
// rules out a block size of 0, by which ReadWaveInfo later divides.
bool playable_pcm(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
         f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
         f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// Hands decoded PCM to the caller by the rules of LoadWaveData: `result`
// bytes, of which the first `pcm_size` come from `pcm` and the rest are zero.
uint32_t deliver(const uint8_t* pcm, size_t pcm_size, uint32_t result, const WAVEFORMATEX& pcm_format,
                 WAVEFORMATEX* format, void** data, float gain) {
  // A block passed in by the caller must have room for all `result` bytes, not just the sound,
  // because the silence is written too.
  if (format) *format = pcm_format;
  if (!data) return result;
  const size_t copy = std::min<size_t>(pcm_size, result);
  uint8_t* block = static_cast<uint8_t*>(*data);
  if (!block) {
    // The memory need not be zeroed: the copy and the silence after it cover all `result` bytes.
    // If the allocation fails, *data stays null.
    block = static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, result));
    if (!block) return 0;
    *data = block;
  }
  // memcpy needs valid pointers even for 0 bytes, so an empty sound skips it.
  if (copy) std::memcpy(block, pcm, copy);
  // The part after the sound is silence (128 for 8-bit samples).
  std::memset(block + copy, pcm_format.wBitsPerSample == 8 ? 0x80 : 0, result - copy);
  ApplyWaveGain(pcm_format, block, static_cast<uint32_t>(copy), gain);
  return result;
}

// Decodes MPEG audio, bare or from a RIFF data chunk, to the length estimated by
// PrepareMpegConversion. A limit can only shorten that length: with an estimate of 5,000 bytes, a
// limit of 2,000 gives 2,000 and a limit of 8,000 still gives 5,000.
uint32_t decode_mpeg(const char* path, const MPEGLAYER3WAVEFORMAT& record, const uint8_t* source, size_t size,
                     WAVEFORMATEX* format, void** data, uint32_t limit, float gain, uint32_t max_bytes) {
  mpeg_conversion_t conversion;
  const auto source_size = static_cast<uint32_t>(std::min<size_t>(size, 0xFFFFFFFFu));
  MMRESULT r = PrepareMpegConversion(record, source_size, &conversion);
  if (r != MMSYSERR_NOERROR) {
    LogPrintf("%s:ACM Error(%s): %s", "dslib", path ? path : "(NULL)", AcmErrorText(r));
    return 0;
  }
  uint32_t length = conversion.estimate;
  if (limit && limit < length) length = limit;
  if (length == 0) return 0;
  // Checked after the limit has been applied and before anything is allocated.
  if (length > max_bytes) {
    log_wave_error(path, "decoded size too large.");
    return 0;
  }
  if (format) *format = conversion.format;
  if (!data) return length;
  // Remembers whose block it is: only one allocated here is freed on failure, and it reaches *data
  // only after the conversion succeeded. It is allocated zero-filled, so bytes the converter
  // leaves alone read as zeros.
  bool owned = *data == nullptr;
  uint8_t* block = static_cast<uint8_t*>(owned ? LocalAlloc(LPTR, length) : *data);
  if (!block) return 0;
  r = ConvertMpegAudio(record, conversion, source, source_size, block, length);
  if (r != MMSYSERR_NOERROR) {
    LogPrintf("%s:ACM Error(%s): %s", "dslib", path ? path : "(NULL)", AcmErrorText(r));
    if (owned) LocalFree(block);
    return 0;
  }
  ApplyWaveGain(conversion.format, block, length, gain);
  if (owned) *data = block;
  return length;
}

uint32_t decode_ogg(const char* path, const uint8_t* bytes, size_t size, WAVEFORMATEX* format, void** data,
                    uint32_t limit, float gain, uint32_t max_bytes) {
  ogg_decoded_t decoded;
  int error = DecodeOggVorbis(bytes, size, max_bytes, limit, &decoded);
  if (error != 0) {
    LogPrintf("%s:Ogg/Vorbis Error(%s): %s", "dslib", path ? path : "(NULL)", OggVorbisErrorText(error));
    return 0;
  }
  uint32_t result;
  // A limit fixes the result exactly, whatever the stream holds; without one, a stream announcing
  // 1,000 bytes but holding 800 gives 800.
  if (limit) {
    result = limit;
  } else {
    if (decoded.total_bytes > max_bytes) {
      log_wave_error(path, "decoded size too large.");
      return 0;
    }
    // The stream's own length, unless its pages claim more than they hold.
    result = static_cast<uint32_t>(std::min<uint64_t>(decoded.total_bytes, decoded.size));
  }
  if (result == 0) return 0;
  if (format) *format = decoded.format;
  // Possible only when the caller wants a new block and the decoded one has room for the padding
  // as well: 800 decoded bytes with a limit of 1,000 need a capacity of 1,000, and bytes 800 to
  // 999 are zeroed. Otherwise deliver copies.
  if (data && !*data && decoded.capacity >= result) {
    // The decoded block itself becomes the caller's: nothing is copied.
    std::memset(decoded.pcm.get() + std::min<size_t>(decoded.size, result), 0,
                result - std::min<size_t>(decoded.size, result));
    ApplyWaveGain(decoded.format, decoded.pcm.get(), result, gain);
    *data = decoded.pcm.release();
    return result;
  }
  return deliver(decoded.pcm.get(), decoded.size, result, decoded.format, format, data, gain);
}

uint32_t decode_riff(const char* path, const uint8_t* bytes, size_t size, bool complete, WAVEFORMATEX* format,
                     void** data, uint32_t limit, float gain, uint32_t max_bytes) {
  wave_info_t info;
  size_t needed = 0;
  const char* error = nullptr;
  riff_result_t r = ParseRiffWave(bytes, size, &info, &needed, &error);
  // load_prefix has already read on as far as it could, so still needing more means that the data
  // chunk was not found.
  if (r == riff_result_t::need_more) {
    log_wave_error(path, "no data chunk.");
    return 0;
  }
  if (r != riff_result_t::ok) {
    log_wave_error(path, error ? error : "not a wave file.");
    return 0;
  }
  // In a prefix the samples may start beyond the bytes at hand. Then nothing is available and the
  // pointer stops at the end of the buffer rather than past it.
  const size_t available = size > info.data_offset ? size - info.data_offset : 0;
  const uint8_t* samples = bytes + std::min<size_t>(info.data_offset, size);
  // The format is taken from the first frame header in the data chunk, not from the wave header,
  // which takes 4 bytes of samples.
  if (info.format.wFormatTag == WAVE_FORMAT_MPEGLAYER3) {
    MPEGLAYER3WAVEFORMAT record;
    if (available < 4 || !ParseMpegFrameHeader(samples, &record)) {
      log_wave_error(path, "no MPEG audio frame in the data chunk.");
      return 0;
    }
    return decode_mpeg(path, record, samples, std::min<size_t>(available, info.data_size), format, data,
                       limit, gain, max_bytes);
  }
  WAVEFORMATEX& f = info.format;
  if (!playable_pcm(f)) {
    log_wave_error(path, "unsupported wave format.");
    return 0;
  }
  // Derived from the checked fields instead of trusting the header: 4 bytes * 44,100 Hz = 176,400
  // bytes per second.
  f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
  f.cbSize = 0;
  // Only a complete file can be called truncated; a prefix normally holds fewer bytes than the
  // header announces.
  if (complete && info.data_size > available) {
    log_wave_error(path, "truncated data.");
    return 0;
  }
  const uint32_t result = limit ? limit : info.data_size;
  if (result == 0) return 0;
  if (result > max_bytes) {
    log_wave_error(path, "decoded size too large.");
    return 0;
  }
  // The smallest of the three is what can really be copied: a limit of 1,000 on 600 bytes of sound
  // copies 600, and deliver adds 400 bytes of silence.
  const size_t copy = std::min<size_t>({result, info.data_size, available});
  return deliver(samples, copy, result, f, format, data, gain);
}

}  // namespace

// Works in place; a gain of exactly 1 or a format other than PCM leaves the bytes untouched.
void ApplyWaveGain(const WAVEFORMATEX& format, uint8_t* pcm, uint32_t size, float gain) {
  if (gain == 1.0f || format.wFormatTag != WAVE_FORMAT_PCM) return;
  if (format.wBitsPerSample == 16) {
    // Samples are put together from little-endian byte pairs; a single byte left at the end is not
    // changed. With a gain of 2, 30,000 becomes 60,000 and is clamped to 32,767.
    for (uint32_t i = 0; i + 1 < size; i += 2) {
      auto s = static_cast<int16_t>(static_cast<uint16_t>(pcm[i] | pcm[i + 1] << 8));
      float v = std::trunc(static_cast<float>(s) * gain);
      int32_t out = v > 32767.0f ? 32767 : (v < -32768.0f ? -32768 : static_cast<int32_t>(v));
      pcm[i] = static_cast<uint8_t>(out);
      pcm[i + 1] = static_cast<uint8_t>(static_cast<uint32_t>(out) >> 8);
    }
  } else if (format.wBitsPerSample == 8) {
    for (uint32_t i = 0; i < size; ++i) {
      // The gain acts on the distance from the midpoint 128: 200 at gain 2 gives 128 + 144 = 272,
      // clamped to 255.
      float v = 128.0f + std::trunc((static_cast<float>(pcm[i]) - 128.0f) * gain);
      pcm[i] = static_cast<uint8_t>(v > 255.0f ? 255 : (v < 0.0f ? 0 : static_cast<int32_t>(v)));
    }
  }
}

uint32_t DecodeWaveData(const char* path, const uint8_t* bytes, size_t size, bool complete,
                        WAVEFORMATEX* format, void** data, uint32_t limit, float gain, uint32_t max_bytes) {
  if (!bytes || size == 0) return 0;
  // An ID3 tag before MPEG audio: 10 header bytes and a 28-bit size.
  if (size >= kId3HeaderBytes && std::memcmp(bytes, "ID3", 3) == 0) {
    // Each size byte carries 7 bits: 0, 0, 2, 1 means 2 * 128 + 1 = 257, and with the header 267
    // bytes are skipped. A tag reaching past the bytes at hand is not skipped.
    size_t tag = kId3HeaderBytes + ((size_t{bytes[6]} & 0x7F) << 21 | (size_t{bytes[7]} & 0x7F) << 14 |
                                    (size_t{bytes[8]} & 0x7F) << 7 | (size_t{bytes[9]} & 0x7F));
    if (tag <= size) {
      bytes += tag;
      size -= tag;
    }
  }
  if (LooksLikeMpegFrame(bytes, size)) {
    MPEGLAYER3WAVEFORMAT record;
    if (!ParseMpegFrameHeader(bytes, &record)) {
      log_wave_error(path, "reserved field in the MPEG frame header.");
      return 0;
    }
    // The trailing tag is not audio and would otherwise count towards the decoded length. It is
    // looked for only in a complete file, because the end of a prefix is not the end of the file.
    if (complete && size >= kId3v1Bytes && std::memcmp(bytes + size - kId3v1Bytes, "TAG", 3) == 0)
      size -= kId3v1Bytes;
    return decode_mpeg(path, record, bytes, size, format, data, limit, gain, max_bytes);
  }
  if (size >= 3 && std::memcmp(bytes, "Ogg", 3) == 0)
    return decode_ogg(path, bytes, size, format, data, limit, gain, max_bytes);
  return decode_riff(path, bytes, size, complete, format, data, limit, gain, max_bytes);
}

namespace {

// A file's first bytes, enough to reach past the "data" chunk's header plus
// `extra` bytes of samples; or the whole file when `whole`.
struct prefix_t {
  loaded_file_t file;
  bool complete = false;
};

// Returns false only when the file cannot be loaded; whether its content is usable is left to the
// caller's parser. A `want` of 0 is passed on as no limit and reads the whole file.
bool load_prefix(const char* path, bool whole, uint32_t extra, prefix_t* prefix) {
  uint64_t want = whole ? 0 : uint64_t{extra} + kHeaderBytes;
  for (int round = 0; round < kMaxPrefixReads; ++round) {
    const auto limit = static_cast<DWORD>(std::min<uint64_t>(want, 0xFFFFFFFFu));
    DWORD size = 0;
    void* block = LoadFile(path, &size, limit);
    if (!block) return false;
    prefix->file = loaded_file_t(block, size);
    // Fewer bytes than asked for means the file ended. A file of exactly `limit` bytes counts as
    // incomplete.
    prefix->complete = limit == 0 || size < limit;
    if (prefix->complete) return true;
    // A wave file whose header is longer than the canonical 44 bytes: read
    // again up to its "data" chunk and the samples asked for.
    wave_info_t info;
    size_t needed = 0;
    const char* error = nullptr;
    riff_result_t r = ParseRiffWave(prefix->file.data(), size, &info, &needed, &error);
    uint64_t next;
    // Either the parser names how far it must see to go on, or the data chunk is found and only
    // the samples count: with `extra` 1,000 the first read takes 1,044 bytes, and a data offset of
    // 60 then asks for 1,060.
    if (r == riff_result_t::need_more) {
      next = needed + uint64_t{extra} + kHeaderBytes;
    } else if (r == riff_result_t::ok) {
      next = uint64_t{info.data_offset} + extra;
    } else {
      // Not a readable wave header, which is normal for MPEG and Ogg files; the prefix is kept as
      // it is.
      return true;
    }
    // Stops once the bytes suffice, so each further round reads more than the one before.
    if (next <= size) return true;
    want = next;
  }
  return true;
}

}  // namespace

uint32_t LoadWaveData(const char* path, WAVEFORMATEX* format, void** data, uint32_t limit, float gain) {
  // Without data only the header matters; a compressed wave needs its first
  // frame header too.
  const bool whole = data && limit == 0;
  prefix_t prefix;
  if (!load_prefix(path, whole, data ? limit : std::max<uint32_t>(limit, 4), &prefix)) return 0;
  return DecodeWaveData(path, prefix.file.data(), prefix.file.size(), prefix.complete, format, data, limit,
                        gain);
}

// Finds the file first because the directory entry gives its full length, which the short prefix
// read here cannot.
bool ReadWaveInfo(const char* path, wave_info_t* info) {
  file_entry_a_t entry;
  if (!FileExists(path, &entry)) {
    LogPrintf("%s \"%s\"", "File not found.", path ? path : "(NULL)");
    return false;
  }
  prefix_t prefix;
  if (!load_prefix(path, false, 0, &prefix)) return false;
  size_t needed = 0;
  const char* error = nullptr;
  riff_result_t r = ParseRiffWave(prefix.file.data(), prefix.file.size(), info, &needed, &error);
  if (r != riff_result_t::ok) {
    log_wave_error(path,
                   error ? error : (r == riff_result_t::need_more ? "no data chunk." : "not a wave file."));
    return false;
  }
  // Refuses MPEG audio inside a wave file, which decode_riff accepts: a stream hands out the bytes
  // without decoding them.
  if (!playable_pcm(info->format)) {
    log_wave_error(path, "unsupported wave format.");
    return false;
  }
  info->format.nAvgBytesPerSec = info->format.nBlockAlign * info->format.nSamplesPerSec;
  info->format.cbSize = 0;
  // Cuts an overlong announced size instead of failing as decode_riff does: 1,003 bytes announced,
  // 801 held and 4-byte frames leave 800.
  const uint64_t held = entry.size > info->data_offset ? entry.size - info->data_offset : 0;
  if (info->data_size > held) info->data_size = static_cast<uint32_t>(held);
  // Whole frames only.
  info->data_size -= info->data_size % info->format.nBlockAlign;
  return true;
}
