// A movie file pulled apart and decoded on demand with FFmpeg: video frames as
// top-down BGRA rows, audio as interleaved 16-bit stereo at one fixed rate.
// Nothing runs on its own thread; the graph asks for what it needs as its
// clock advances. Damaged data ends the stream it belongs to (logged once),
// so a broken file plays what it can and then completes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace platform::dshow {

constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;

struct video_frame_t {
  std::vector<uint8_t> bgra;  // width * 4 bytes per row, top row first
  double time = 0.0;          // seconds from the start
};

class media_decoder_t {
 public:
  media_decoder_t();
  ~media_decoder_t();
  media_decoder_t(const media_decoder_t&) = delete;
  media_decoder_t& operator=(const media_decoder_t&) = delete;

  // S_OK, VFW_E_NOT_FOUND (cannot be read) or VFW_E_UNKNOWN_FILE_TYPE (not a
  // container, or no stream that decodes). Failures are logged.
  HRESULT Open(const std::string& os_path);

  bool has_video() const { return video_.codec != nullptr; }
  bool has_audio() const { return audio_.codec != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The picture's display aspect (width : height), reduced.
  int aspect_x() const { return aspect_x_; }
  int aspect_y() const { return aspect_y_; }
  // Seconds; 0 when the container does not say.
  double duration() const { return duration_; }

  // Packets of a stream nobody renders are dropped as they are read.
  void use_streams(bool video, bool audio);

  // Moves to the newest frame due at `time`; returns it when it is not the
  // one returned last, else null. The first frame is due at once.
  const video_frame_t* FrameAt(double time);
  // The frame returned last (null before the first).
  const video_frame_t* current_frame() const { return shown_valid_ ? &shown_ : nullptr; }
  // No frame remains after the current one.
  bool video_finished() const { return video_.finished && !pending_valid_; }
  // When the current frame stops being shown.
  double video_end() const;

  // Up to `frames` stereo frames into `out`; fewer only at the end.
  size_t ReadAudio(int16_t* out, size_t frames);
  bool audio_finished() const { return audio_.finished && audio_pos_ >= audio_buf_.size(); }
  // Seconds of audio handed out so far.
  double audio_time() const { return static_cast<double>(audio_frames_out_) / kAudioRate; }

  // Goes to `seconds` (the nearest earlier key frame for video).
  bool Seek(double seconds);

 private:
  struct stream_t {
    int index = -1;
    AVCodecContext* codec = nullptr;
    std::deque<AVPacket*> packets;
    bool used = true;
    bool flushed = false;   // the end was signalled to the decoder
    bool finished = false;  // nothing more will come out
  };

  AVPacket* NextPacket(stream_t& stream);
  bool DemuxOne();
  bool DecodeVideo(video_frame_t& out);
  bool DecodeAudio();
  bool ReceiveFrame(stream_t& stream, const char* what);
  void Drop(stream_t& stream);
  void Close();

  AVFormatContext* format_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  SwrContext* resampler_ = nullptr;
  stream_t video_, audio_;
  bool demux_finished_ = false;
  std::string path_;

  int width_ = 0, height_ = 0, aspect_x_ = 1, aspect_y_ = 1;
  double duration_ = 0.0, frame_duration_ = 0.04, time_base_video_ = 0.0;
  video_frame_t shown_, pending_;
  bool shown_valid_ = false, pending_valid_ = false;
  double last_video_time_ = -1.0;

  std::vector<int16_t> audio_buf_;
  size_t audio_pos_ = 0;
  uint64_t audio_frames_out_ = 0;
  bool resampler_flushed_ = false;
};

}  // namespace platform::dshow
