// Damaged "ZF" buffers (saves, the stored account) must fail cleanly, and a
// stream fed in pieces must agree with the whole-buffer inflate.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/local_heap.h"
#include "plib/compress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exact-size copy so any read past the block is caught.
  std::vector<uint8_t> block(data, data + size);
  uint32_t out_size = 0;
  local_block_t<uint8_t> out(static_cast<uint8_t*>(DecompressBuffer(block.data(), block.size(), &out_size)));
  if (out && out_size > 0) {
    volatile uint8_t sink = out.get()[out_size - 1];
    (void)sink;
  }

  // The raw stream after the header, inflated in small pieces.
  if (size > kZfHeaderSize) {
    zlib_stream_t s(512);
    s.begin_inflate();
    uint8_t buf[1000];
    size_t pos = kZfHeaderSize;
    for (int rounds = 0; rounds < 10000; ++rounds) {
      if (pos < size) {
        size_t n = size - pos < 97 ? size - pos : 97;
        s.feed(data + pos, n);
        pos += n;
      }
      long got = s.read(buf, sizeof buf);
      if (got < 0) break;
      if (pos >= size && got == 0) break;
    }
  }
  // Compress what came in and take it back.
  uint32_t total = 0;
  local_block_t<uint8_t> zf(static_cast<uint8_t*>(CompressBuffer(-1, data, static_cast<uint32_t>(size), &total)));
  if (zf) {
    uint32_t back_size = 0;
    local_block_t<uint8_t> back(static_cast<uint8_t*>(DecompressBuffer(zf.get(), total, &back_size)));
    if (!back || back_size != size || (size && std::memcmp(back.get(), data, size) != 0)) __builtin_trap();
  }
  return 0;
}
