// Ogg Vorbis from outside, decoded from memory: damaged pages, headers and
// lengths must end in a clean error, and the decoder never writes past the
// room it is given.
#include <cstdint>
#include <vector>

#include "framework/sound/ogg_vorbis.h"
#include "framework/sound/wave_data.h"
#include "platform/base/local_heap.h"
#include "plib/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  std::vector<uint8_t> bytes(data, data + size);
  for (size_t room : {size_t{0}, size_t{4096}, size_t{3}}) {
    ogg_decoded_t decoded;
    DecodeOggVorbis(bytes.data(), bytes.size(), size_t{4} << 20, room, &decoded);
    if (decoded.size > decoded.capacity || (room && decoded.capacity > room)) __builtin_trap();
    if (decoded.size) {
      volatile uint8_t last = decoded.pcm.get()[decoded.size - 1];
      (void)last;
    }
  }
  // Through the loader's own path, with and without a limit.
  for (uint32_t limit : {0u, 1000u}) {
    void* out = nullptr;
    uint32_t n =
        DecodeWaveData("fuzz", bytes.data(), bytes.size(), true, nullptr, &out, limit, 1.0f, 4u << 20);
    local_block_t<uint8_t> owned(static_cast<uint8_t*>(out));
    if (n && limit && n != limit) __builtin_trap();
  }
  return 0;
}
