// MPEG audio conversion streams over libavcodec's parser and decoder.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/dsound/acm.h"

// Turns MPEG audio into 16-bit PCM, one whole source at a time. acmStreamOpen checks both formats
// and keeps here the few source facts that later calls need; acmStreamSize estimates buffer sizes
// from them, and acmStreamConvert decodes. A header has to be prepared before it is converted. No
// decoder lives in the stream: a conversion builds its own mpeg_decoder_t, so nothing carries over
// from one conversion to the next.
struct acm_stream_t {
  WORD channels = 0;
  DWORD rate = 0;
  DWORD average_bytes = 0;  // of the source
  WORD block_size = 0;      // of the source, from its layer III record; 0 unknown
};

namespace {

// The nine sampling rates of MPEG 1, 2 and 2.5 audio. Zero is refused here too, which
// acmStreamSize relies on when it divides by the rate.
bool mpeg_rate(DWORD rate) {
  switch (rate) {
    case 8000:
    case 11025:
    case 12000:
    case 16000:
    case 22050:
    case 24000:
    case 32000:
    case 44100:
    case 48000:
      return true;
    default:
      return false;
  }
}

// The limit to one or two channels matters further on: take builds each output frame in an array
// of two samples.
bool mpeg_source(const WAVEFORMATEX* f) {
  return f && f->wFormatTag == WAVE_FORMAT_MPEGLAYER3 && (f->nChannels == 1 || f->nChannels == 2) &&
         mpeg_rate(f->nSamplesPerSec);
}

// Samples per layer III frame at a rate (MPEG 2 and 2.5 frames are half size).
DWORD samples_per_frame(DWORD rate) { return rate >= 32000 ? 1152 : 576; }

void quiet_decoder_log() {
  static std::once_flag once;
  // Damaged frames are expected input; the caller reports the failure.
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

// Clamps after rounding: 0.5 gives 16384, while 1.0 gives 32768, one more than fits, and comes out
// as 32767.
int16_t to_s16(float v) {
  float s = std::nearbyint(v * 32768.0f);
  if (s > 32767.0f) return 32767;
  if (s < -32768.0f) return -32768;
  return static_cast<int16_t>(s);
}

// One decoded sample of channel `c` at index `i` as signed 16 bits.
int16_t sample_of(const AVFrame* frame, int c, int i) {
  const auto fmt = static_cast<AVSampleFormat>(frame->format);
  const int channels = frame->ch_layout.nb_channels;
  const bool planar = av_sample_fmt_is_planar(fmt);
  // Sample 10 of channel 1 in stereo is index 10 of plane 1 when planar, or index 21 of plane 0
  // when interleaved.
  const uint8_t* plane = frame->extended_data[planar ? c : 0];
  const int index = planar ? i : i * channels + c;
  switch (av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_S16:
      return reinterpret_cast<const int16_t*>(plane)[index];
    case AV_SAMPLE_FMT_S32:
      return static_cast<int16_t>(reinterpret_cast<const int32_t*>(plane)[index] >> 16);
    case AV_SAMPLE_FMT_FLT:
      return to_s16(reinterpret_cast<const float*>(plane)[index]);
    case AV_SAMPLE_FMT_DBL:
      return to_s16(static_cast<float>(reinterpret_cast<const double*>(plane)[index]));
    default:
      return 0;
  }
}

// Decoder state for one conversion call.
class mpeg_decoder_t {
 public:
  bool open() {
    quiet_decoder_log();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MP3);
    if (!codec) return false;
    parser_ = av_parser_init(AV_CODEC_ID_MP3);
    context_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    return parser_ && context_ && packet_ && frame_ && avcodec_open2(context_, codec, nullptr) == 0;
  }
  ~mpeg_decoder_t() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
    if (parser_) av_parser_close(parser_);
  }

  // Decodes everything; interleaved samples go to `out` (room for `room`
  // bytes) with `channels` channels. Returns the frames decoded.
  size_t run(const uint8_t* data, size_t size, uint8_t* out, size_t room, int channels) {
    out_ = out;
    room_ = room;
    channels_ = channels;
    while (size > 0) {
      uint8_t* piece = nullptr;
      int piece_size = 0;
      // The parser takes `used` bytes and hands out a piece only once one is complete, so input
      // can be consumed without a piece. Its length is an int, hence at most 1 MiB per call.
      int used = av_parser_parse2(parser_, context_, &piece, &piece_size, data,
                                  static_cast<int>(std::min<size_t>(size, 1 << 20)), AV_NOPTS_VALUE,
                                  AV_NOPTS_VALUE, 0);
      if (used < 0) break;
      data += used;
      size -= static_cast<size_t>(used);
      if (piece_size > 0) decode(piece, piece_size);
      // No bytes taken and no piece given would repeat forever with the same input.
      if (used == 0 && piece_size == 0) break;
    }
    // What the parser still holds, then what the decoder still holds.
    uint8_t* piece = nullptr;
    int piece_size = 0;
    // Empty input tells the parser that the data has ended, so it gives up a frame it was still
    // holding back.
    av_parser_parse2(parser_, context_, &piece, &piece_size, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (piece_size > 0) decode(piece, piece_size);
    // A null packet drains the decoder; it accepts no packets after that, so one object serves a
    // single run.
    decode(nullptr, 0);
    return frames_;
  }

  size_t written() const { return written_; }

 private:
  void decode(uint8_t* piece, int size) {
    if (piece) {
      packet_->data = piece;
      packet_->size = size;
      if (avcodec_send_packet(context_, packet_) < 0) return;
    } else if (avcodec_send_packet(context_, nullptr) < 0) {
      return;
    }
    while (avcodec_receive_frame(context_, frame_) == 0) {
      take(frame_);
      av_frame_unref(frame_);
    }
  }

  void take(const AVFrame* frame) {
    const int have = frame->ch_layout.nb_channels;
    if (have <= 0) return;
    // Counts samples per channel, and does so before the room check: a full destination still
    // leaves the total above zero, so acmStreamConvert reports a cut output as success.
    frames_ += static_cast<size_t>(frame->nb_samples);
    const size_t frame_bytes = static_cast<size_t>(channels_) * 2;
    // written_ never exceeds room_, so the unsigned subtraction cannot wrap. Only whole output
    // frames are stored: 10 bytes of room in stereo take two frames of 4 bytes and leave 2 bytes
    // untouched.
    for (int i = 0; i < frame->nb_samples && room_ - written_ >= frame_bytes; ++i) {
      int16_t s[2];
      if (channels_ == 1) {
        // Mono output averages the first two channels, 1000 and -500 giving 250; 32 bits hold the
        // sum of two full-scale samples.
        int32_t sum = 0;
        for (int c = 0; c < have && c < 2; ++c) sum += sample_of(frame, c, i);
        s[0] = static_cast<int16_t>(have >= 2 ? sum / 2 : sum);
      } else {
        s[0] = sample_of(frame, 0, i);
        s[1] = have >= 2 ? sample_of(frame, 1, i) : s[0];
      }
      std::memcpy(out_ + written_, s, frame_bytes);
      written_ += frame_bytes;
    }
  }

  AVCodecParserContext* parser_ = nullptr;
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  uint8_t* out_ = nullptr;
  size_t room_ = 0;
  size_t written_ = 0;
  size_t frames_ = 0;
  int channels_ = 2;
};

}  // namespace

MMRESULT acmFormatSuggest(HACMDRIVER, const WAVEFORMATEX* source, WAVEFORMATEX* destination, DWORD size,
                          DWORD flags) {
  if (!source || !destination || size < 16) return MMSYSERR_INVALPARAM;
  if ((flags & ACM_FORMATSUGGESTF_WFORMATTAG) && destination->wFormatTag != WAVE_FORMAT_PCM)
    return ACMERR_NOTPOSSIBLE;
  if (!mpeg_source(source) && source->wFormatTag != WAVE_FORMAT_PCM) return ACMERR_NOTPOSSIBLE;
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  pcm.nChannels = source->nChannels;
  pcm.nSamplesPerSec = source->nSamplesPerSec;
  pcm.wBitsPerSample = 16;
  pcm.nBlockAlign = static_cast<WORD>(pcm.nChannels * 2);
  pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
  std::memcpy(destination, &pcm, std::min<size_t>(size, sizeof pcm));
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER, const WAVEFORMATEX* source,
                       const WAVEFORMATEX* destination, WAVEFILTER* filter, DWORD_PTR, DWORD_PTR,
                       DWORD flags) {
  if (!source || !destination || filter) return MMSYSERR_INVALPARAM;
  if (flags & ACM_STREAMOPENF_ASYNC) return MMSYSERR_INVALFLAG;
  if (!(flags & ACM_STREAMOPENF_QUERY) && !stream) return MMSYSERR_INVALPARAM;
  if (stream) *stream = nullptr;
  if (!mpeg_source(source) || destination->wFormatTag != WAVE_FORMAT_PCM ||
      destination->wBitsPerSample != 16 || destination->nChannels != source->nChannels ||
      destination->nSamplesPerSec != source->nSamplesPerSec)
    return ACMERR_NOTPOSSIBLE;
  if (flags & ACM_STREAMOPENF_QUERY) return MMSYSERR_NOERROR;
  auto* s = new (std::nothrow) acm_stream_t;
  if (!s) return MMSYSERR_NOMEM;
  s->channels = source->nChannels;
  s->rate = source->nSamplesPerSec;
  s->average_bytes = source->nAvgBytesPerSec;
  // cbSize promises the bytes after the plain format, so the 30-byte record is read only when at
  // least 12 of them follow.
  if (source->cbSize >= MPEGLAYER3_WFX_EXTRA_BYTES) {
    MPEGLAYER3WAVEFORMAT record;
    std::memcpy(&record, source, sizeof record);
    s->block_size = record.nBlockSize;
  }
  *stream = s;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamSize(HACMSTREAM stream, DWORD input, DWORD* output, DWORD flags) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!output) return MMSYSERR_INVALPARAM;
  const uint64_t frame_pcm = uint64_t{samples_per_frame(stream->rate)} * stream->channels * 2;
  // Frame bytes: the smaller of the record's block size and the size the bit
  // rate gives (a record made with the MPEG 1 formula for a half-size MPEG 2
  // frame would otherwise halve the estimate).
  uint64_t frame_bytes = stream->block_size;
  if (stream->average_bytes) {
    // At 44100 Hz, 16000 bytes per second give 16000 * 1152 / 44100 = 417 bytes. At 22050 Hz, 8000
    // bytes per second give 208, which wins over a block size of 417.
    uint64_t by_rate = uint64_t{stream->average_bytes} * samples_per_frame(stream->rate) / stream->rate;
    if (by_rate && (frame_bytes == 0 || by_rate < frame_bytes)) frame_bytes = by_rate;
  }
  if (frame_bytes == 0) return ACMERR_NOTPOSSIBLE;
  uint64_t result;
  if ((flags & 1) == ACM_STREAMSIZEF_SOURCE) {
    // Frames of the smallest size a stream of this rate can have, one more
    // for a partial frame: never less than the decoder gives.
    uint64_t frames = (input + frame_bytes - 1) / frame_bytes + 1;
    // With 417-byte frames, 1000 source bytes count as 3 frames plus 1; in stereo at 44100 Hz that
    // is 4 * 4608 = 18432 bytes.
    result = frames * frame_pcm;
  } else {
    // Rounds up to whole frames: 10000 output bytes at 4608 per frame need 3 frames, so 3 * 417 =
    // 1251 source bytes.
    result = (input + frame_pcm - 1) / frame_pcm * frame_bytes;
  }
  if (result > 0xFFFFFFFFu) return ACMERR_NOTPOSSIBLE;
  *output = static_cast<DWORD>(result);
  return MMSYSERR_NOERROR;
}

// Tests both pointers once, since acmStreamConvert uses them without a test; they must not become
// null in a prepared header. Nothing is allocated, only the flag is set.
MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!header || header->cbStruct < sizeof(ACMSTREAMHEADER) || !header->pbSrc || !header->pbDst)
    return MMSYSERR_INVALPARAM;
  header->fdwStatus |= ACMSTREAMHEADER_STATUSF_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!header) return MMSYSERR_INVALPARAM;
  if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
  return MMSYSERR_NOERROR;
}

// The flags have no effect: each call decodes its source from the beginning with a new decoder, so
// a source split over several calls is not joined.
MMRESULT acmStreamConvert(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!header) return MMSYSERR_INVALPARAM;
  if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_DONE;
  mpeg_decoder_t decoder;
  if (!decoder.open()) return MMSYSERR_NOMEM;
  size_t frames =
      decoder.run(header->pbSrc, header->cbSrcLength, header->pbDst, header->cbDstLength, stream->channels);
  header->cbSrcLengthUsed = header->cbSrcLength;
  header->cbDstLengthUsed = static_cast<DWORD>(decoder.written());
  // Done is set even when no frame decoded; the return value alone tells the two cases apart.
  header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
  return frames > 0 ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

MMRESULT acmStreamClose(HACMSTREAM stream, DWORD) {
  if (!stream) return MMSYSERR_INVALHANDLE;
  delete stream;
  return MMSYSERR_NOERROR;
}
