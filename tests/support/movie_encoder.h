// Small AVI movies written in-process with FFmpeg's own encoders: solid
// colour frames (MJPEG) and, when asked, a 16-bit PCM sine track, so movie
// tests know exactly which picture and sound belong to which moment.
#pragma once

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace test_support {

// The defaults give four pictures at 4 per second: one second of video and 44100 samples per
// channel.
struct movie_params_t {
  int width = 64;
  int height = 48;
  int frames_per_second = 4;
  // One 0xRRGGBB colour per frame.
  std::vector<uint32_t> colors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  bool audio = true;
  int audio_rate = 44100;
  int audio_channels = 2;
  double amplitude = 0.5;  // of a 440 Hz sine
};

namespace movie_detail {

// Owns the codec context only; the stream belongs to the output context and is freed with it.
struct encoder_t {
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  ~encoder_t() { avcodec_free_context(&codec); }
};

inline bool drain(AVFormatContext* out, encoder_t& e, AVPacket* packet) {
  for (;;) {
    const int r = avcodec_receive_packet(e.codec, packet);
    // EAGAIN means the encoder wants another frame, and EOF that it is fully flushed. Both are the
    // normal end of a drain.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    // The encoder counts in its own time base, while the muxer may have chosen another for the
    // stream when the header was written.
    av_packet_rescale_ts(packet, e.codec->time_base, e.stream->time_base);
    packet->stream_index = e.stream->index;
    // The call takes over the packet's data and leaves the packet blank, so the same one can be
    // received into again.
    if (av_interleaved_write_frame(out, packet) < 0) return false;
  }
}

}  // namespace movie_detail

// Writes the movie; false (with a test failure) when any step fails.
inline bool write_movie(const std::string& path, const movie_params_t& params) {
  using movie_detail::encoder_t;
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str()) < 0 || !out) {
    ADD_FAILURE() << "no AVI muxer";
    return false;
  }
  // Once this turns false the later encoding and writing steps are skipped, but control still
  // reaches the cleanup at the end.
  bool ok = true;
  encoder_t video, audio;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();

  const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  ok = ok && vcodec;
  if (ok) {
    video.codec = avcodec_alloc_context3(vcodec);
    video.codec->width = params.width;
    video.codec->height = params.height;
    // One tick per picture, so a picture's timestamp is simply its index.
    video.codec->time_base = {1, params.frames_per_second};
    video.codec->framerate = {params.frames_per_second, 1};
    video.codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
    video.codec->color_range = AVCOL_RANGE_JPEG;
    video.codec->gop_size = 1;
    // Near-lossless, so solid colours come back within a few steps.
    video.codec->flags |= AV_CODEC_FLAG_QSCALE;
    // With the QSCALE flag this asks for a fixed quantiser of 2, expressed in FFmpeg's lambda
    // units.
    video.codec->global_quality = FF_QP2LAMBDA * 2;
    video.stream = avformat_new_stream(out, nullptr);
    ok = avcodec_open2(video.codec, vcodec, nullptr) == 0 &&
         avcodec_parameters_from_context(video.stream->codecpar, video.codec) >= 0;
    // Only a hint to the muxer, which may replace it while writing the header.
    if (ok) video.stream->time_base = video.codec->time_base;
  }
  if (ok && params.audio) {
    const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    ok = acodec != nullptr;
    if (ok) {
      audio.codec = avcodec_alloc_context3(acodec);
      audio.codec->sample_fmt = AV_SAMPLE_FMT_S16;
      audio.codec->sample_rate = params.audio_rate;
      av_channel_layout_default(&audio.codec->ch_layout, params.audio_channels);
      audio.codec->time_base = {1, params.audio_rate};
      audio.stream = avformat_new_stream(out, nullptr);
      ok = avcodec_open2(audio.codec, acodec, nullptr) == 0 &&
           avcodec_parameters_from_context(audio.stream->codecpar, audio.codec) >= 0;
      if (ok) audio.stream->time_base = audio.codec->time_base;
    }
  }
  ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  // The header describes the streams, so both must have been added and their parameters copied by
  // now.
  ok = ok && avformat_write_header(out, nullptr) >= 0;

  // Video: each colour as BGRA, converted to the encoder's format.
  SwsContext* scaler =
      ok ? sws_getContext(params.width, params.height, AV_PIX_FMT_BGRA, params.width, params.height,
                          AV_PIX_FMT_YUVJ420P, SWS_POINT, nullptr, nullptr, nullptr)
         : nullptr;
  std::vector<uint8_t> bgra(static_cast<size_t>(params.width) * params.height * 4);
  for (size_t i = 0; ok && i < params.colors.size(); ++i) {
    const uint32_t c = params.colors[i];
    for (size_t p = 0; p < bgra.size(); p += 4) {
      // Low byte first: 0xFF8000 is stored as 00, 80, FF and then an opaque alpha.
      bgra[p] = static_cast<uint8_t>(c);
      bgra[p + 1] = static_cast<uint8_t>(c >> 8);
      bgra[p + 2] = static_cast<uint8_t>(c >> 16);
      bgra[p + 3] = 0xFF;
    }
    // Drops the last picture's buffer and resets the fields, so format and size are set again each
    // time. A fresh buffer also avoids overwriting one the encoder may still reference.
    av_frame_unref(frame);
    frame->format = AV_PIX_FMT_YUVJ420P;
    frame->width = params.width;
    frame->height = params.height;
    ok = av_frame_get_buffer(frame, 0) >= 0;
    if (!ok) break;
    const uint8_t* src[1] = {bgra.data()};
    const int stride[1] = {params.width * 4};
    sws_scale(scaler, src, stride, 0, params.height, frame->data, frame->linesize);
    frame->pts = static_cast<int64_t>(i);
    ok = avcodec_send_frame(video.codec, frame) >= 0 && movie_detail::drain(out, video, packet);
  }
  sws_freeContext(scaler);
  // A null frame tells the encoder that no more input follows, and the drain then collects
  // whatever it still holds.
  ok = ok && avcodec_send_frame(video.codec, nullptr) >= 0 && movie_detail::drain(out, video, packet);

  // Audio: as long as the pictures, in pieces of 1024 frames.
  if (ok && params.audio) {
    // Four pictures at 4 per second and 44100 Hz give 4 * 44100 / 4 = 44100 samples per channel:
    // 43 full pieces and a last one of 68.
    const int64_t total =
        static_cast<int64_t>(params.colors.size()) * params.audio_rate / params.frames_per_second;
    for (int64_t done = 0; ok && done < total; done += 1024) {
      const int n = static_cast<int>(std::min<int64_t>(1024, total - done));
      av_frame_unref(frame);
      frame->format = AV_SAMPLE_FMT_S16;
      frame->nb_samples = n;
      frame->sample_rate = params.audio_rate;
      // The buffer size depends on the channel count, so the layout must be set before the buffer
      // is requested.
      av_channel_layout_copy(&frame->ch_layout, &audio.codec->ch_layout);
      ok = av_frame_get_buffer(frame, 0) >= 0;
      if (!ok) break;
      auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
      for (int s = 0; s < n; ++s) {
        // The phase comes from the position in the whole track, not in the piece, so the sine runs
        // on without a click where pieces meet.
        const double v = params.amplitude * std::sin(2.0 * std::numbers::pi * 440.0 *
                                                     static_cast<double>(done + s) / params.audio_rate);
        // Samples are interleaved: in stereo, sample s fills entries 2s and 2s + 1 with the same
        // value.
        for (int ch = 0; ch < params.audio_channels; ++ch)
          samples[s * params.audio_channels + ch] = static_cast<int16_t>(std::lround(v * 32767.0));
      }
      // The audio time base is one sample, so the timestamp is the number of samples already sent.
      frame->pts = done;
      ok = avcodec_send_frame(audio.codec, frame) >= 0 && movie_detail::drain(out, audio, packet);
    }
    ok = ok && avcodec_send_frame(audio.codec, nullptr) >= 0 && movie_detail::drain(out, audio, packet);
  }
  // Completes the file, so it must come after both encoders are flushed and before the output is
  // closed.
  ok = ok && av_write_trailer(out) >= 0;
  // Freeing the format context does not close the file opened with avio_open(), so that is done
  // first.
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  av_frame_free(&frame);
  av_packet_free(&packet);
  EXPECT_TRUE(ok) << "writing " << path;
  return ok;
}

}  // namespace test_support
