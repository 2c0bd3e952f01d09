// MPEG layer III audio encoded in-process (libavcodec with its MP3
// encoder), for the tests of the conversion to PCM: a sine of a given length.
#pragma once

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace test_support {

// Builds a 440 Hz sine as an MP3 byte string held in memory. It picks a planar sample format from
// the encoder's own list, opens the encoder, feeds it whole frames and appends the packets that
// come out, then flushes it. The channels all carry the same wave, and an amplitude of 1.0 is full
// scale. When no MP3 encoder is registered, the calling test records a failure and gets an empty
// string.
inline std::string mp3_sine(int channels, int rate, size_t frames, int bit_rate_kbps = 128,
                            float amplitude = 0.5f) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
  EXPECT_NE(codec, nullptr);
  if (!codec) return {};
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->bit_rate = bit_rate_kbps * 1000;
  ctx->sample_rate = rate;
  av_channel_layout_default(&ctx->ch_layout, channels);
  ctx->sample_fmt = AV_SAMPLE_FMT_S16P;
  const enum AVSampleFormat* formats = codec->sample_fmts;
  for (; formats && *formats != AV_SAMPLE_FMT_NONE; ++formats) {
    if (*formats == AV_SAMPLE_FMT_S16P || *formats == AV_SAMPLE_FMT_FLTP) {
      ctx->sample_fmt = *formats;
      break;
    }
  }
  EXPECT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  std::string out;
  auto drain = [&] {
    while (avcodec_receive_packet(ctx, packet) == 0) {
      out.append(reinterpret_cast<const char*>(packet->data), packet->size);
      av_packet_unref(packet);
    }
  };
  size_t done = 0;
  while (done < frames) {
    // avcodec_open2 sets frame_size, and each frame is sent full, so the last one is padded with
    // silence: at 1152 samples a frame, 3000 samples go out as 1152, 1152, then 696 followed by
    // 456 zeros.
    const int n = static_cast<int>(std::min<size_t>(ctx->frame_size, frames - done));
    frame->nb_samples = ctx->frame_size;
    frame->format = ctx->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    frame->sample_rate = rate;
    av_frame_get_buffer(frame, 0);
    av_frame_make_writable(frame);
    for (int c = 0; c < channels; ++c) {
      for (int i = 0; i < ctx->frame_size; ++i) {
        float v = i < n ? amplitude * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * (done + i) / rate)
                        : 0.0f;
        if (ctx->sample_fmt == AV_SAMPLE_FMT_FLTP)
          reinterpret_cast<float*>(frame->extended_data[c])[i] = v;
        else
          reinterpret_cast<int16_t*>(frame->extended_data[c])[i] = static_cast<int16_t>(v * 32767);
      }
    }
    avcodec_send_frame(ctx, frame);
    av_frame_unref(frame);
    drain();
    done += static_cast<size_t>(n);
  }
  // A null frame switches the encoder to draining, which releases the packets it still holds back;
  // without it the end of the tone would be missing.
  avcodec_send_frame(ctx, nullptr);
  drain();
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  return out;
}

}  // namespace test_support
