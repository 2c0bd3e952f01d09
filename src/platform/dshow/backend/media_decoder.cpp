/*
 * Opens a movie, then decodes pictures and sound only when the caller asks for them. Open builds
 * the codecs, the scaler and the resampler, and use_streams picks which streams keep their
 * packets. FrameAt and ReadAudio both pull through ReceiveFrame, which feeds the codec from its
 * stream's queue and reads the file when that queue is empty. One demuxer serves both streams, so
 * a read for one can queue packets for the other. Seek must reset queues, codecs, resampler and
 * time counters together, or data from the old position would leak into the new one.
 */
#include "platform/dshow/backend/media_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "platform/base/report.h"
#include "platform/dshow/dshow.h"

namespace platform::dshow {
namespace {

// A stream nobody reads stops being buffered well before memory matters.
constexpr size_t kMaxQueuedPackets = 4096;

std::string av_error_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Null means the stream cannot be decoded. Otherwise the caller owns the context; one that fails
// to open is freed here.
AVCodecContext* open_codec(AVFormatContext* format, int index) {
  const AVCodecParameters* parameters = format->streams[index]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) return nullptr;
  // Frames are decoded when they fall due on the main thread; frame threads
  // would hand pictures back later depending on how busy the machine is, so
  // the picture shown could lag behind the stream time.
  context->thread_count = 1;
  if (avcodec_parameters_to_context(context, parameters) < 0 || avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    return nullptr;
  }
  return context;
}

// Euclid's method: 1920 and 1080 go through 840, 240 and 120 and end at 120. Two zeros give 0,
// which the caller must check before dividing.
int gcd(int a, int b) {
  while (b) {
    const int t = a % b;
    a = b;
    b = t;
  }
  return a;
}

}  // namespace

media_decoder_t::media_decoder_t() = default;

media_decoder_t::~media_decoder_t() { Close(); }

// Serves the destructor and also Open, which calls it to start afresh and to undo a partial setup.
// The FFmpeg calls that take an address null the pointer, so a second call finds nothing to free;
// sws_freeContext takes the pointer itself, hence the manual reset.
void media_decoder_t::Close() {
  Drop(video_);
  Drop(audio_);
  avcodec_free_context(&video_.codec);
  avcodec_free_context(&audio_.codec);
  if (format_) avformat_close_input(&format_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  swr_free(&resampler_);
}

// The queue owns its packets. Freeing nulls only the loop's copy of each pointer, so the queue
// must be cleared as well.
void media_decoder_t::Drop(stream_t& stream) {
  for (AVPacket* p : stream.packets) av_packet_free(&p);
  stream.packets.clear();
}

HRESULT media_decoder_t::Open(const std::string& os_path) {
  // FFmpeg's own chatter (recoverable glitches) stays off standard error;
  // what matters reaches the program log from here.
  static const bool quiet = [] {
    // The log level is global to the process; the static initialiser sets it once, at the first
    // Open.
    av_log_set_level(AV_LOG_FATAL);
    return true;
  }();
  (void)quiet;
  Close();
  path_ = os_path;
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!frame_ || !packet_) return E_OUTOFMEMORY;
  // On failure FFmpeg frees the context and nulls format_ itself.
  int r = avformat_open_input(&format_, os_path.c_str(), nullptr, nullptr);
  if (r < 0) {
    platform::Report("movie \"%s\": %s", os_path.c_str(), av_error_text(r).c_str());
    return r == AVERROR(ENOENT) || r == AVERROR(EACCES) || r == AVERROR(EISDIR) ? VFW_E_NOT_FOUND
                                                                                : VFW_E_UNKNOWN_FILE_TYPE;
  }
  // Some containers lack full stream parameters in their header, so this reads ahead to find them.
  // Packets read here are still delivered by av_read_frame later.
  r = avformat_find_stream_info(format_, nullptr);
  if (r < 0) {
    platform::Report("movie \"%s\": %s", os_path.c_str(), av_error_text(r).c_str());
    Close();
    return VFW_E_UNKNOWN_FILE_TYPE;
  }
  const int v = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (v >= 0 && (video_.codec = open_codec(format_, v))) {
    video_.index = v;
    width_ = video_.codec->width;
    height_ = video_.codec->height;
    // The limit bounds the BGRA buffer: 16384 by 16384 pixels at 4 bytes is 1 GiB, with rows of
    // 65536 bytes. Freeing the codec is what makes has_video() false.
    if (width_ <= 0 || height_ <= 0 || width_ > 16384 || height_ > 16384) {
      avcodec_free_context(&video_.codec);
      video_.index = -1;
    }
  }
  const int a = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (a >= 0 && (audio_.codec = open_codec(format_, a))) audio_.index = a;
  if (!has_video() && !has_audio()) {
    platform::Report("movie \"%s\": no stream that can be decoded", os_path.c_str());
    Close();
    return VFW_E_UNKNOWN_FILE_TYPE;
  }

  if (has_video()) {
    AVStream* stream = format_->streams[video_.index];
    time_base_video_ = av_q2d(stream->time_base);
    const AVRational rate = av_guess_frame_rate(format_, stream, nullptr);
    // Inverts the rate into seconds per frame: 25/1 gives 0.04. With no known rate the default of
    // 0.04 stays.
    if (rate.num > 0 && rate.den > 0) frame_duration_ = av_q2d(av_inv_q(rate));
    AVRational sar = av_guess_sample_aspect_ratio(format_, stream, nullptr);
    if (sar.num <= 0 || sar.den <= 0) sar = {1, 1};
    // Display aspect is the pixel size times the shape of one pixel: 720x576 with 16:15 pixels
    // gives 11520:8640, which reduces to 4:3.
    int64_t ax = static_cast<int64_t>(width_) * sar.num, ay = static_cast<int64_t>(height_) * sar.den;
    // Halving both sides keeps the ratio nearly the same while bringing it into the int range gcd
    // takes.
    while (ax > INT32_MAX || ay > INT32_MAX) {
      ax /= 2;
      ay /= 2;
    }
    const int g = gcd(static_cast<int>(ax), static_cast<int>(ay));
    aspect_x_ = g ? static_cast<int>(ax) / g : 1;
    aspect_y_ = g ? static_cast<int>(ay) / g : 1;
    // Source and target sizes are equal, so only the pixel format is converted.
    scaler_ = sws_getContext(width_, height_, video_.codec->pix_fmt, width_, height_, AV_PIX_FMT_BGRA,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
    // Losing the scaler removes only the video; the sound can still play.
    if (!scaler_) {
      platform::Report("movie \"%s\": video format not supported", os_path.c_str());
      avcodec_free_context(&video_.codec);
      video_.index = -1;
    }
  }
  if (has_audio()) {
    AVChannelLayout out_layout;
    av_channel_layout_default(&out_layout, kAudioChannels);
    AVChannelLayout in_layout;
    // A decoder may not state its channel layout; stereo is then assumed.
    if (audio_.codec->ch_layout.nb_channels > 0)
      av_channel_layout_copy(&in_layout, &audio_.codec->ch_layout);
    else
      av_channel_layout_default(&in_layout, 2);
    const int rate = audio_.codec->sample_rate > 0 ? audio_.codec->sample_rate : kAudioRate;
    // Whatever the file holds, the output is 16-bit stereo at kAudioRate, the layout ReadAudio's
    // arithmetic depends on.
    if (swr_alloc_set_opts2(&resampler_, &out_layout, AV_SAMPLE_FMT_S16, kAudioRate, &in_layout,
                            audio_.codec->sample_fmt, rate, 0, nullptr) < 0 ||
        swr_init(resampler_) < 0) {
      platform::Report("movie \"%s\": audio format not supported", os_path.c_str());
      swr_free(&resampler_);
      avcodec_free_context(&audio_.codec);
      audio_.index = -1;
    }
    av_channel_layout_uninit(&in_layout);
    av_channel_layout_uninit(&out_layout);
  }
  // Checked again because the scaler or resampler setup may have removed the last stream left.
  if (!has_video() && !has_audio()) {
    Close();
    return VFW_E_UNKNOWN_FILE_TYPE;
  }
  // FFmpeg counts the duration in microseconds, so 90500000 becomes 90.5 seconds.
  if (format_->duration > 0) duration_ = static_cast<double>(format_->duration) / AV_TIME_BASE;
  return S_OK;
}

// Asking for a stream the file lacks leaves it unused. Switching one off also frees what was
// already queued for it.
void media_decoder_t::use_streams(bool video, bool audio) {
  video_.used = video && has_video();
  audio_.used = audio && has_audio();
  if (!video_.used) Drop(video_);
  if (!audio_.used) Drop(audio_);
}

// True means a packet was read, even if it was then discarded, so callers loop until their queue
// has something. The end of the file or a read error stops all reading until Seek clears the flag.
bool media_decoder_t::DemuxOne() {
  if (demux_finished_ || !format_) return false;
  const int r = av_read_frame(format_, packet_);
  if (r < 0) {
    if (r != AVERROR_EOF) platform::Report("movie \"%s\": %s", path_.c_str(), av_error_text(r).c_str());
    demux_finished_ = true;
    return false;
  }
  stream_t* target = nullptr;
  if (packet_->stream_index == video_.index && video_.used) target = &video_;
  if (packet_->stream_index == audio_.index && audio_.used) target = &audio_;
  if (target && target->packets.size() < kMaxQueuedPackets) {
    // The clone holds its own reference to the data, so packet_ can be released and reused at
    // once.
    target->packets.push_back(av_packet_clone(packet_));
  }
  av_packet_unref(packet_);
  return true;
}

// The caller takes ownership of the packet and must free it. Null means the file has no more.
AVPacket* media_decoder_t::NextPacket(stream_t& stream) {
  while (stream.packets.empty()) {
    if (!DemuxOne()) return nullptr;
  }
  AVPacket* p = stream.packets.front();
  stream.packets.pop_front();
  return p;
}

// One decoded frame of the stream into frame_; false at its end. Damaged data
// ends the stream.
bool media_decoder_t::ReceiveFrame(stream_t& stream, const char* what) {
  while (!stream.finished) {
    // The decoder is emptied before it is fed: one packet may yield several frames or none, and
    // EAGAIN is the request for more input.
    const int r = avcodec_receive_frame(stream.codec, frame_);
    if (r == 0) return true;
    if (r == AVERROR_EOF) {
      stream.finished = true;
      break;
    }
    if (r != AVERROR(EAGAIN)) {
      platform::Report("movie \"%s\": %s data: %s", path_.c_str(), what, av_error_text(r).c_str());
      stream.finished = true;
      break;
    }
    AVPacket* p = stream.flushed ? nullptr : NextPacket(stream);
    if (!p) {
      // A decoder that still wants input after the end was signalled has nothing left; stopping
      // here keeps the loop from spinning.
      if (stream.flushed) {
        stream.finished = true;
        break;
      }
      stream.flushed = true;
      // A null packet starts draining, so frames the decoder held back for reordering still come
      // out before AVERROR_EOF.
      avcodec_send_packet(stream.codec, nullptr);
      continue;
    }
    const int sent = avcodec_send_packet(stream.codec, p);
    av_packet_free(&p);
    // A packet the decoder refuses is skipped; the next may decode.
    if (sent < 0 && sent != AVERROR(EAGAIN))
      platform::Report("movie \"%s\": %s packet skipped: %s", path_.c_str(), what,
                       av_error_text(sent).c_str());
  }
  return false;
}

bool media_decoder_t::DecodeVideo(video_frame_t& out) {
  if (!video_.used || !ReceiveFrame(video_, "video")) return false;
  // The scaler was built for the size found by Open, and the renderer copies rows by that size
  // too.
  if (frame_->width != width_ || frame_->height != height_) {
    // A size change mid-stream is not followed: the picture ends here.
    platform::Report("movie \"%s\": video size changed", path_.c_str());
    av_frame_unref(frame_);
    video_.finished = true;
    return false;
  }
  // Rows are packed without padding: 640x480 takes 2560 bytes a row and 1228800 in all.
  out.bgra.resize(static_cast<size_t>(width_) * height_ * 4);
  uint8_t* planes[4] = {out.bgra.data(), nullptr, nullptr, nullptr};
  int strides[4] = {width_ * 4, 0, 0, 0};
  sws_scale(scaler_, frame_->data, frame_->linesize, 0, height_, planes, strides);
  const int64_t pts = frame_->best_effort_timestamp;
  // A frame without a timestamp is placed one frame duration after the last.
  double time = pts == AV_NOPTS_VALUE ? last_video_time_ + frame_duration_ : pts * time_base_video_;
  if (format_->start_time != AV_NOPTS_VALUE && format_->start_time > 0)
    time -= static_cast<double>(format_->start_time) / AV_TIME_BASE;
  // Times must rise strictly, because FrameAt compares them to decide what is due; a repeated or
  // backward stamp is moved a microsecond past the last.
  if (time <= last_video_time_) time = last_video_time_ + 1e-6;
  out.time = std::max(time, 0.0);
  last_video_time_ = out.time;
  av_frame_unref(frame_);
  return true;
}

// Decodes one frame ahead, since only the next frame's time shows whether the current one is still
// the newest due. With frames at 0, 0.04, 0.08 and 0.12, a call for 0.1 passes over the first two,
// returns the third and keeps the fourth pending. The pointer returned is to shown_, whose
// contents change when a later call advances.
const video_frame_t* media_decoder_t::FrameAt(double time) {
  bool changed = false;
  for (;;) {
    if (!pending_valid_) {
      if (!DecodeVideo(pending_)) break;
      pending_valid_ = true;
    }
    // Until something has been shown this test is skipped, so the first frame goes out whatever
    // its time.
    if (shown_valid_ && pending_.time > time) break;
    std::swap(shown_, pending_);
    shown_valid_ = true;
    pending_valid_ = false;
    changed = true;
  }
  return changed ? &shown_ : nullptr;
}

double media_decoder_t::video_end() const { return shown_valid_ ? shown_.time + frame_duration_ : 0.0; }

// Refills audio_buf_. True can still leave it empty, when the resampler keeps its input back, so
// ReadAudio tests the buffer again before copying.
bool media_decoder_t::DecodeAudio() {
  audio_buf_.clear();
  audio_pos_ = 0;
  if (!audio_.used) return false;
  if (ReceiveFrame(audio_, "audio")) {
    // This is an upper bound; the buffer is cut to the count actually converted afterwards.
    const int out_max = swr_get_out_samples(resampler_, frame_->nb_samples);
    if (out_max > 0) {
      audio_buf_.resize(static_cast<size_t>(out_max) * kAudioChannels);
      uint8_t* out = reinterpret_cast<uint8_t*>(audio_buf_.data());
      const int n = swr_convert(resampler_, &out, out_max, const_cast<const uint8_t**>(frame_->extended_data),
                                frame_->nb_samples);
      audio_buf_.resize(static_cast<size_t>(std::max(n, 0)) * kAudioChannels);
    }
    av_frame_unref(frame_);
    return true;
  }
  if (resampler_flushed_) return false;
  // Once the decoder ends, the resampler may still hold a tail of samples. It is drained a single
  // time, with null input.
  resampler_flushed_ = true;
  const int out_max = swr_get_out_samples(resampler_, 0);
  if (out_max <= 0) return false;
  audio_buf_.resize(static_cast<size_t>(out_max) * kAudioChannels);
  uint8_t* out = reinterpret_cast<uint8_t*>(audio_buf_.data());
  const int n = swr_convert(resampler_, &out, out_max, nullptr, 0);
  audio_buf_.resize(static_cast<size_t>(std::max(n, 0)) * kAudioChannels);
  return n > 0;
}

size_t media_decoder_t::ReadAudio(int16_t* out, size_t frames) {
  size_t done = 0;
  while (done < frames) {
    if (audio_pos_ >= audio_buf_.size()) {
      if (!DecodeAudio()) break;
      continue;
    }
    // audio_pos_ counts single samples, not stereo frames, hence the division by the channel
    // count.
    const size_t n = std::min(frames - done, (audio_buf_.size() - audio_pos_) / kAudioChannels);
    std::memcpy(out + done * kAudioChannels, audio_buf_.data() + audio_pos_, n * kAudioChannels * 2);
    audio_pos_ += n * kAudioChannels;
    done += n;
  }
  audio_frames_out_ += done;
  return done;
}

bool media_decoder_t::Seek(double seconds) {
  if (!format_) return false;
  const int64_t target = static_cast<int64_t>(std::max(seconds, 0.0) * AV_TIME_BASE);
  // Asks first for a point at or before the target, and accepts a later one only if that fails.
  if (avformat_seek_file(format_, -1, INT64_MIN, target, target, 0) < 0 &&
      avformat_seek_file(format_, -1, INT64_MIN, target, INT64_MAX, 0) < 0)
    return false;
  for (stream_t* s : {&video_, &audio_}) {
    Drop(*s);
    // Flushing also takes the decoder out of draining, so it accepts packets again after the end
    // was reached.
    if (s->codec) avcodec_flush_buffers(s->codec);
    s->flushed = false;
    s->finished = false;
  }
  demux_finished_ = false;
  shown_valid_ = pending_valid_ = false;
  // Below any real frame time, so a frame at 0 is not pushed forward.
  last_video_time_ = -1.0;
  audio_buf_.clear();
  audio_pos_ = 0;
  // The audio clock restarts at the requested time: 2.5 seconds is 110250 frames.
  audio_frames_out_ = static_cast<uint64_t>(std::max(seconds, 0.0) * kAudioRate);
  resampler_flushed_ = false;
  if (resampler_) {
    // Closing and reinitialising discards samples held from the old position and keeps the
    // configured formats.
    swr_close(resampler_);
    swr_init(resampler_);
  }
  return true;
}

}  // namespace platform::dshow
