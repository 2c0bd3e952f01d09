/*
 * Turns compressed MPEG audio into PCM through the Windows audio compression manager (ACM). A
 * frame header is decoded by table lookup into a format record. That record goes to the sizing
 * step, which asks ACM for a PCM format and an output estimate, and then, with that result, to the
 * conversion step, which writes into the caller's buffer. Sizing and conversion each open their
 * own ACM stream and close it before returning, so nothing is kept between the calls. ACM result
 * codes are handed back unchanged and can be turned into log text.
 */
#include "framework/sound/mpeg_audio.h"

#include <cstring>

namespace {

// Bit rates in kbit/s by index 1..14 (0 is free format, 15 reserved).
constexpr uint16_t kBitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG 1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG 1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG 1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG 2 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG 2 layers II, III
};
// Sample rates in Hz, by version and then by the header's two-bit index; index 3 is refused before
// the lookup.
constexpr DWORD kSampleRates[3][3] = {
    {44100, 48000, 32000},  // MPEG 1
    {22050, 24000, 16000},  // MPEG 2
    {11025, 12000, 8000},   // MPEG 2.5
};

// Closes the ACM stream on every return path, early error returns included; a handle that is still
// null is skipped.
struct stream_t {
  HACMSTREAM handle = nullptr;
  ~stream_t() {
    if (handle) acmStreamClose(handle, 0);
  }
};

}  // namespace

bool ParseMpegFrameHeader(const uint8_t* h, MPEGLAYER3WAVEFORMAT* record) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
  // Version: bit 4 clear is MPEG 2.5, else bit 3 set MPEG 1 and clear MPEG 2.
  int version;  // 0 MPEG 1, 1 MPEG 2, 2 MPEG 2.5
  if (!(h[1] & 0x10)) {
    if (h[1] & 0x08) return false;  // reserved
    version = 2;
  } else {
    version = (h[1] & 0x08) ? 0 : 1;
  }
  const int layer_bits = (h[1] >> 1) & 3;  // 3 layer I, 2 layer II, 1 layer III
  if (layer_bits == 0) return false;
  // The header counts layers backwards: bits 01 give 4 - 1 = layer III, bits 11 give layer I.
  const int layer = 4 - layer_bits;
  const int rate_index = h[2] >> 4;
  const int sample_index = (h[2] >> 2) & 3;
  if (rate_index == 15 || sample_index == 3) return false;
  int row;
  if (version == 0) {
    row = layer - 1;
  } else {
    // Layers II and III share the last row here, so an MPEG 2 layer III header with rate index 8
    // reads 64 kbit/s.
    row = layer == 1 ? 3 : 4;  // MPEG 2.5 uses the MPEG 2 rows
  }
  const DWORD kbits = kBitRates[row][rate_index];
  const DWORD rate = kSampleRates[version][sample_index];
  const WORD channels = (h[3] >> 6) == 3 ? 1 : 2;

  // Built locally and copied out at the end, so a refused header leaves the caller's record
  // untouched.
  MPEGLAYER3WAVEFORMAT r{};
  r.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  r.wfx.nChannels = channels;
  r.wfx.nSamplesPerSec = rate;
  r.wfx.nAvgBytesPerSec = kbits * 1000 / 8;
  r.wfx.nBlockAlign = 1;
  r.wfx.wBitsPerSample = 0;
  r.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  r.wID = MPEGLAYER3_ID_MPEG;
  r.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
  // Whole bytes per frame without padding: 128 kbit/s at 44,100 Hz gives 18,432,000 / 44,100 =
  // 417, the fraction being dropped.
  r.nBlockSize = static_cast<WORD>(kbits * 144000 / rate);
  r.nFramesPerBlock = 1;
  r.nCodecDelay = 1393;
  *record = r;
  return true;
}

MMRESULT PrepareMpegConversion(const MPEGLAYER3WAVEFORMAT& record, uint32_t size, mpeg_conversion_t* c) {
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  // Only the PCM tag is fixed; ACM chooses the rate, channels and sample size. The 16 bytes end
  // just before cbSize, which is why that field is set by hand afterwards.
  MMRESULT r = acmFormatSuggest(nullptr, &record.wfx, &pcm, 16, ACM_FORMATSUGGESTF_WFORMATTAG);
  if (r != MMSYSERR_NOERROR) return r;
  pcm.cbSize = 0;
  stream_t stream;
  r = acmStreamOpen(&stream.handle, nullptr, &record.wfx, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME);
  if (r != MMSYSERR_NOERROR) return r;
  DWORD estimate = 0;
  r = acmStreamSize(stream.handle, size, &estimate, ACM_STREAMSIZEF_SOURCE);
  if (r != MMSYSERR_NOERROR) return r;
  // The result is written only once all three ACM calls have succeeded.
  c->format = pcm;
  c->estimate = estimate;
  return MMSYSERR_NOERROR;
}

MMRESULT ConvertMpegAudio(const MPEGLAYER3WAVEFORMAT& record, const mpeg_conversion_t& c,
                          const uint8_t* source, uint32_t size, uint8_t* out, uint32_t out_size) {
  stream_t stream;
  MMRESULT r = acmStreamOpen(&stream.handle, nullptr, &record.wfx, &c.format, nullptr, 0, 0,
                             ACM_STREAMOPENF_NONREALTIME);
  if (r != MMSYSERR_NOERROR) return r;
  ACMSTREAMHEADER header{};
  header.cbStruct = sizeof header;
  header.pbSrc = const_cast<BYTE*>(source);
  header.cbSrcLength = size;
  header.pbDst = out;
  header.cbDstLength = out_size;
  r = acmStreamPrepareHeader(stream.handle, &header, 0);
  if (r != MMSYSERR_NOERROR) return r;
  // START and END together make this a complete conversion in one call, so the whole source must
  // be in the buffer.
  r = acmStreamConvert(stream.handle, &header, ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END);
  // Unprepared even after a failed conversion, and before the stream closes, as ACM requires; the
  // conversion's own error takes precedence over this one.
  MMRESULT u = acmStreamUnprepareHeader(stream.handle, &header, 0);
  return r != MMSYSERR_NOERROR ? r : u;
}

// Returns string literals, so the caller frees nothing. Code 0, success, has no case and reads
// "unknown error.", so this is meant for failures.
const char* AcmErrorText(MMRESULT code) {
  switch (code) {
    case 1:
      return "unspecified error.";
    case 2:
      return "device ID out of range.";
    case 3:
      return "driver failed enable.";
    case 4:
      return "device already allocated.";
    case 5:
      return "device handle is invalid.";
    case 6:
      return "no device driver present.";
    case 7:
      return "memory allocation error.";
    case 8:
      return "function isn't supported.";
    case 9:
      return "error value out of range.";
    case 10:
      return "invalid flag passed.";
    case 11:
      return "invalid parameter passed.";
    case 12:
      return "handle being used.";
    case 13:
      return "specified alias not found.";
    case 14:
      return "bad registry database.";
    case 15:
      return "registry key not found.";
    case 16:
      return "registry read error.";
    case 17:
      return "registry write error.";
    case 18:
      return "registry delete error.";
    case 19:
      return "registry value not found.";
    case 20:
      return "driver does not call DriverCallback.";
    case 21:
      return "more data to be returned.";
    case 512:
      return "The requested operation cannot be performed.";
    case 513:
      return "busy.";
    case 514:
      return "The stream header specified in pash is currently not prepared.";
    case 515:
      return "The user chose the Cancel button or the Close command on the System menu to close the dialog "
             "box.";
    default:
      return "unknown error.";
  }
}
