// "ZF" buffers (a 12-byte header around raw deflate data) and a raw deflate /
// inflate stream that takes input and hands out output in pieces.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// "ZF" header: magic "ZF", uint16 version 1, uint32 unpacked size, uint32
// packed size P; then P bytes of raw deflate. Little-endian.
constexpr size_t kZfHeaderSize = 12;

// Makes a "ZF" buffer in a new local-heap block (free with LocalFree); level
// is zlib's (-1 default). total_out receives the block's used size.
void* CompressBuffer(int level, const void* data, uint32_t size, uint32_t* total_out);

// Inflates a "ZF" buffer of block_size bytes into a new local-heap block of
// the recorded size. Returns null (size_out 0) when the header does not fit
// the block, its sizes are inconsistent, or inflating ends in an error (the
// data is damaged, ends early, or needs more room than recorded): no partial
// output. A complete stream that holds fewer bytes than recorded gives them
// (size_out tells how many); callers that need the recorded size check it.
void* DecompressBuffer(const void* block, size_t block_size, uint32_t* size_out);

class zlib_stream_t {
 public:
  enum mode_t : int { none = 0, deflating = 1, inflating = 2 };

  // window: -1 for 32,768 bytes, 0 for no output window of its own.
  explicit zlib_stream_t(int window = -1);
  ~zlib_stream_t();
  zlib_stream_t(const zlib_stream_t&) = delete;
  zlib_stream_t& operator=(const zlib_stream_t&) = delete;

  void reset();
  int begin_inflate();
  // Raw deflate (window bits -15) at the given level.
  int begin_deflate(int level = Z_DEFAULT_COMPRESSION);
  // One run over the queued input, output into the window.
  int run(int flush);
  // -1 before begin; -5 asks the caller to take output before feeding more;
  // -4 when the input queue cannot grow.
  int feed(const void* data, size_t size);
  // Output produced so far into the caller's buffer; -1 before begin.
  long read(void* buffer, size_t size);

  int mode() const { return mode_; }
  const char* message() const { return stream_.msg; }
  uint64_t total() const { return total_; }
  size_t pending() const { return pending_; }
  size_t queued() const { return queue_.size() - queue_pos_; }

 private:
  int run_raw(int flush);
  int run_on(const uint8_t* in, size_t in_size, size_t* consumed, int flush);
  void point_output_at_window();
  void consume_queue();

  int mode_ = none;
  z_stream stream_{};
  int flush_ = Z_NO_FLUSH;
  std::vector<uint8_t> queue_;
  size_t queue_pos_ = 0;
  std::vector<uint8_t> window_;
  size_t window_pos_ = 0;  // first byte of pending output in the window
  size_t pending_ = 0;
  uint64_t total_ = 0;
};
