/*
 * Builds a complete wave image in memory, a 44-byte header followed by the samples, from put16,
 * put32 and put_tag, which append to one growing vector.
 */
#include "wave_file.h"

namespace content {
namespace {

// Low byte first, whatever the host's byte order.
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so 0x12345678 goes out as 78 56 34 12.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v));
  put16(out, static_cast<uint16_t>(v >> 16));
}
void put_tag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> MakeWaveFile(int channels, uint32_t rate, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> wav;
  const auto block = static_cast<uint16_t>(2 * channels);
  const auto data_size = static_cast<uint32_t>(samples.size() * 2);
  wav.reserve(44 + data_size);
  put_tag(wav, "RIFF");
  // Counts what follows this field: the 44 header bytes less the first 8, plus the samples.
  put32(wav, 36 + data_size);
  put_tag(wav, "WAVE");
  put_tag(wav, "fmt ");
  put32(wav, 16);
  put16(wav, 1);  // PCM
  put16(wav, static_cast<uint16_t>(channels));
  put32(wav, rate);
  put32(wav, rate * block);
  put16(wav, block);
  put16(wav, 16);
  put_tag(wav, "data");
  put32(wav, data_size);
  for (int16_t s : samples) put16(wav, static_cast<uint16_t>(s));
  return wav;
}

}  // namespace content
