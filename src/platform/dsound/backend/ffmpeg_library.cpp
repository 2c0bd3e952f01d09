// FFmpeg's libraries, loaded on the first call into them: the functions the
// sound layer (MPEG audio) and the movie layer call. A function used anew is
// added here (an optimised build fails to link without it).
#if defined(__x86_64__)

#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>

#include "platform/base/lazy_library.h"

// Ties each FFmpeg function named below to one group of five shared libraries, on x86-64 builds
// only. The file names take their major version from the headers compiled against, so structure
// layouts and signatures match the library that gets loaded. With a major of 58, the adjacent
// literals join into "libavutil.so.58"; AV_STRINGIFY expands the version macro before quoting it.
// Every entry names the whole group, so the headings by library only sort the list.
#define OSTRAWEN_FFMPEG_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)

namespace {
// Each library after those it needs, so the loads add nothing of their own.
constinit const platform::lazy::group_t ffmpeg_libraries(
    OSTRAWEN_FFMPEG_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    OSTRAWEN_FFMPEG_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    OSTRAWEN_FFMPEG_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    OSTRAWEN_FFMPEG_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    OSTRAWEN_FFMPEG_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR));
}  // namespace

// libavutil
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_channel_layout_copy);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_channel_layout_default);
// Releases what a custom channel layout may have allocated, so each copied layout needs it.
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_channel_layout_uninit);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_frame_alloc);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_frame_free);
// Drops the frame's data but keeps the frame itself for the next decode; av_frame_free ends both.
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_frame_unref);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_get_packed_sample_fmt);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_log_set_level);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_sample_fmt_is_planar);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_strerror);

// libavcodec
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_packet_alloc);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_packet_clone);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_packet_free);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_packet_unref);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_parser_close);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_parser_init);
// Cuts a raw byte stream into packets, for audio that comes without a container.
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_parser_parse2);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, avcodec_alloc_context3);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, avcodec_find_decoder);
// Needed after a seek, or the decoder carries on from data before the jump.
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, avcodec_flush_buffers);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, avcodec_free_context);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, avcodec_open2);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, avcodec_parameters_to_context);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, avcodec_receive_frame);
// One packet may yield no frame or several, so sending pairs with a loop over
// avcodec_receive_frame.
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, avcodec_send_packet);

// libavformat
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_find_best_stream);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_guess_frame_rate);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_guess_sample_aspect_ratio);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, av_read_frame);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, avformat_close_input);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, avformat_find_stream_info);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, avformat_open_input);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, avformat_seek_file);

// libswscale
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, sws_freeContext);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, sws_getContext);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, sws_scale);

// libswresample
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, swr_alloc_set_opts2);
// Closes the resampler but keeps its context, which swr_init can open again; swr_free releases it.
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, swr_close);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, swr_convert);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, swr_free);
// Gives an upper bound, for sizing the output before swr_convert.
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, swr_get_out_samples);
OSTRAWEN_LAZY_FUNCTION(ffmpeg_libraries, swr_init);

#endif
