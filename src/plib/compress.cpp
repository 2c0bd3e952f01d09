#include "plib/compress.h"

#include <cstring>

#include "platform/base/local_heap.h"

namespace {

void put_u16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Deflate cannot expand data by more than this factor (its best case is about
// 1032:1), so a header claiming more than that of its packed bytes is damaged.
constexpr uint64_t kMaxInflateRatio = 1032;

char kNotBegun[] = "Call deflate/inflate first.";

// zlib refuses a null output pointer even with no room; a stream without a
// window of its own points here with a size of 0.
Bytef no_window[1];

// One deflate state per thread, kept between buffers and reset for each: its
// quarter megabyte is not allocated, cleared and handed back to the system
// (a TLB flush on every processor) for every save.
class reused_deflate_t {
 public:
  ~reused_deflate_t() {
    if (ready_) deflateEnd(&z_);
  }
  // The stream reset for `level`, or null when zlib refuses it.
  z_stream* begin(int level) {
    if (ready_ && level == level_ && deflateReset(&z_) == Z_OK) return &z_;
    if (ready_) deflateEnd(&z_);
    z_ = z_stream{};
    ready_ = deflateInit2(&z_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    level_ = level;
    return ready_ ? &z_ : nullptr;
  }

 private:
  z_stream z_{};
  int level_ = 0;
  bool ready_ = false;
};

}  // namespace

void* CompressBuffer(int level, const void* data, uint32_t size, uint32_t* total_out) {
  const auto capacity = static_cast<uint32_t>((static_cast<double>(size) + 12.0) * 1.001);
  auto* block = static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, static_cast<size_t>(capacity) + kZfHeaderSize));
  if (!block) return nullptr;
  block[0] = 'Z';
  block[1] = 'F';
  put_u16(block + 2, 1);
  put_u32(block + 4, size);
  thread_local reused_deflate_t deflater;
  z_stream* z = deflater.begin(level);
  if (!z) {
    LocalFree(block);
    return nullptr;
  }
  z->next_in = static_cast<Bytef*>(const_cast<void*>(data));
  z->avail_in = size;
  z->next_out = block + kZfHeaderSize;
  z->avail_out = capacity;
  const int result = deflate(z, Z_FINISH);
  if (result < 0) {
    LocalFree(block);
    return nullptr;
  }
  const uint32_t packed = capacity - z->avail_out;
  put_u32(block + 8, packed);
  if (total_out) *total_out = packed + static_cast<uint32_t>(kZfHeaderSize);
  return block;
}

void* DecompressBuffer(const void* block, size_t block_size, uint32_t* size_out) {
  if (size_out) *size_out = 0;
  // The header's sizes come from a file or a setting: check them against the
  // block before trusting them, so a damaged buffer fails instead of reading
  // past its end or asking for an absurd allocation.
  if (!block || block_size < kZfHeaderSize) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(block);
  const uint32_t unpacked = get_u32(bytes + 4);
  const uint32_t packed = get_u32(bytes + 8);
  if (packed > block_size - kZfHeaderSize) return nullptr;
  if (unpacked > static_cast<uint64_t>(packed) * kMaxInflateRatio + 64) return nullptr;
  auto* out = static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, unpacked));
  if (!out) return nullptr;
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) {
    LocalFree(out);
    return nullptr;
  }
  z.next_in = const_cast<Bytef*>(bytes + kZfHeaderSize);
  z.avail_in = packed;
  z.next_out = out;
  z.avail_out = unpacked;
  const int result = inflate(&z, Z_FINISH);
  const uint32_t produced = unpacked - z.avail_out;
  inflateEnd(&z);
  // With Z_FINISH anything short of the stream's end is an error: damaged
  // data, packed data that ends early (Z_BUF_ERROR), or more output than the
  // recorded size. None of what it produced is handed out.
  if (result != Z_STREAM_END) {
    LocalFree(out);
    return nullptr;
  }
  if (size_out) *size_out = produced;
  return out;
}

zlib_stream_t::zlib_stream_t(int window) {
  if (window != 0) window_.resize(window < 0 ? 32768 : static_cast<size_t>(window));
}

zlib_stream_t::~zlib_stream_t() {
  if (mode_ == deflating) deflateEnd(&stream_);
  if (mode_ == inflating) inflateEnd(&stream_);
}

void zlib_stream_t::reset() {
  if (mode_ == deflating) deflateEnd(&stream_);
  if (mode_ == inflating) inflateEnd(&stream_);
  stream_ = z_stream{};
  queue_.clear();
  queue_pos_ = 0;
  window_pos_ = 0;
  pending_ = 0;
  total_ = 0;
  flush_ = Z_NO_FLUSH;
  stream_.next_out = window_.empty() ? no_window : window_.data();
  stream_.avail_out = static_cast<uInt>(window_.size());
  mode_ = deflating;
}

int zlib_stream_t::begin_inflate() {
  reset();
  mode_ = inflating;
  const int r = inflateInit2(&stream_, -15);
  if (r != Z_OK) mode_ = none;
  stream_.next_out = window_.empty() ? no_window : window_.data();
  stream_.avail_out = static_cast<uInt>(window_.size());
  return r;
}

int zlib_stream_t::begin_deflate(int level) {
  reset();
  const int r = deflateInit2(&stream_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  if (r != Z_OK) mode_ = none;
  stream_.next_out = window_.empty() ? no_window : window_.data();
  stream_.avail_out = static_cast<uInt>(window_.size());
  return r;
}

int zlib_stream_t::run_raw(int flush) {
  const uInt before = stream_.avail_out;
  int r = Z_STREAM_ERROR;
  if (mode_ == deflating) r = deflate(&stream_, flush);
  if (mode_ == inflating) r = inflate(&stream_, flush);
  total_ += before - stream_.avail_out;
  flush_ = flush;
  return r;
}

void zlib_stream_t::point_output_at_window() {
  const size_t filled = window_pos_ + pending_;
  stream_.next_out = window_.empty() ? no_window : window_.data() + filled;
  stream_.avail_out = static_cast<uInt>(window_.size() - filled);
}

// One run over the queued input into the window after what is pending there.
int zlib_stream_t::run(int flush) {
  stream_.next_in = queue_.data() + queue_pos_;
  stream_.avail_in = static_cast<uInt>(queued());
  point_output_at_window();
  const uInt before = stream_.avail_out;
  const int r = run_raw(flush);
  pending_ += before - stream_.avail_out;
  consume_queue();
  return r;
}

void zlib_stream_t::consume_queue() {
  queue_pos_ = queue_.size() - stream_.avail_in;
  if (queued() == 0) {
    queue_.clear();
    queue_pos_ = 0;
  }
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
}

// One run over caller input (not queued) into the window; reports how much
// input it took.
int zlib_stream_t::run_on(const uint8_t* in, size_t in_size, size_t* consumed, int flush) {
  stream_.next_in = const_cast<Bytef*>(in);
  stream_.avail_in = static_cast<uInt>(in_size);
  point_output_at_window();
  const uInt before = stream_.avail_out;
  const int r = run_raw(flush);
  pending_ += before - stream_.avail_out;
  *consumed = in_size - stream_.avail_in;
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
  return r;
}

int zlib_stream_t::feed(const void* data, size_t size) {
  if (mode_ == none) {
    stream_.msg = kNotBegun;
    return -1;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (queued() > 0) {
    const int r = run(flush_);
    if (queued() > 0) {
      try {
        queue_.insert(queue_.end(), bytes, bytes + size);
      } catch (const std::bad_alloc&) {
        return Z_MEM_ERROR;
      }
      return r == Z_OK ? Z_BUF_ERROR : r;
    }
  }
  size_t used = 0;
  const int r = run_on(bytes, size, &used, flush_);
  if (used < size) {
    try {
      queue_.assign(bytes + used, bytes + size);
    } catch (const std::bad_alloc&) {
      return Z_MEM_ERROR;
    }
    queue_pos_ = 0;
    return r == Z_OK ? Z_BUF_ERROR : r;
  }
  return r;
}

long zlib_stream_t::read(void* buffer, size_t size) {
  if (mode_ == none) {
    stream_.msg = kNotBegun;
    return -1;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  size_t copied = pending_ < size ? pending_ : size;
  if (copied) std::memcpy(out, window_.data() + window_pos_, copied);
  window_pos_ += copied;
  pending_ -= copied;
  if (pending_ == 0) window_pos_ = 0;
  if (copied < size) {
    // Straight into the caller's buffer for the rest.
    stream_.next_in = queue_.data() + queue_pos_;
    stream_.avail_in = static_cast<uInt>(queued());
    stream_.next_out = out + copied;
    stream_.avail_out = static_cast<uInt>(size - copied);
    const uInt before = stream_.avail_out;
    run_raw(flush_);
    copied += before - stream_.avail_out;
    consume_queue();
  }
  point_output_at_window();
  return static_cast<long>(copied);
}
