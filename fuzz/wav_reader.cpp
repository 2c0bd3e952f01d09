// Sound files from outside (wave files read by their chunks, MPEG audio bare
// or inside a wave file, Ogg Vorbis) must decode or fail cleanly, with or
// without a limit, whole or as a prefix.
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/sound/riff_wave.h"
#include "framework/sound/wave_data.h"
#include "platform/base/local_heap.h"
#include "plib/log.h"

namespace {
// Small enough that a damaged length cannot exhaust the fuzzer's memory.
constexpr uint32_t kMaxPcm = 8u << 20;

void decode(const std::vector<uint8_t>& bytes, bool complete, uint32_t limit, float gain) {
  WAVEFORMATEX format{};
  void* data = nullptr;
  uint32_t size =
      DecodeWaveData("fuzz", bytes.data(), bytes.size(), complete, &format, &data, limit, gain, kMaxPcm);
  local_block_t<uint8_t> owned(static_cast<uint8_t*>(data));
  if (size && !owned) __builtin_trap();
  if (size) {
    volatile uint8_t first = owned.get()[0];
    volatile uint8_t last = owned.get()[size - 1];
    (void)first;
    (void)last;
  }
  // The size-only form agrees with the decoding one on success.
  uint32_t only =
      DecodeWaveData("fuzz", bytes.data(), bytes.size(), complete, nullptr, nullptr, limit, gain, kMaxPcm);
  if (size && limit && only != size) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  // Exact-size copy so any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  wave_info_t info;
  size_t needed = 0;
  const char* error = nullptr;
  if (ParseRiffWave(bytes.data(), bytes.size(), &info, &needed, &error) == riff_result_t::need_more &&
      needed <= bytes.size())
    __builtin_trap();
  const uint32_t limit = size ? data[size - 1] * 7u : 0;
  decode(bytes, true, 0, 1.0f);
  decode(bytes, false, limit, 2.0f);
  return 0;
}
