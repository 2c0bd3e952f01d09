// Sound files to PCM: wave files read by their chunks, Ogg Vorbis, MPEG audio
// (bare and inside a wave file), gains, limits, and damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/sound/wave_data.h"
#include "platform/base/local_heap.h"
#include "sound_test_util.h"
#include "support/mpeg_encoder.h"

namespace wave_data_test {

using namespace sound_test;

// The result of one decode, owning its samples. A failed decode leaves size at 0 and data null,
// which the damage tests check together.
struct decoded_t {
  uint32_t size = 0;
  WAVEFORMATEX format{};
  local_block_t<uint8_t> data;
  // The index counts 16-bit samples across all channels, so frame f of a stereo sound is at 2 * f
  // and 2 * f + 1. Nothing checks the range, so a test should assert size before it reads.
  int16_t sample(size_t i) const {
    int16_t s;
    std::memcpy(&s, data.get() + 2 * i, 2);
    return s;
  }
};

// The name "test" comes back in the logged errors, which the damage tests search for. A limit of 0
// decodes the whole sound; any other limit is the size of the result in bytes.
decoded_t decode(const std::string& file, uint32_t limit = 0, float gain = 1.0f, bool complete = true) {
  decoded_t d;
  void* block = nullptr;
  d.size = DecodeWaveData("test", reinterpret_cast<const uint8_t*>(file.data()), file.size(), complete,
                          &d.format, &block, limit, gain);
  // Ownership passes to the result here, so the block is freed even when an assertion leaves the
  // test early.
  d.data.reset(static_cast<uint8_t*>(block));
  return d;
}

class WaveDataTest : public SoundTest {};

TEST_F(WaveDataTest, ChunksBeforeTheDataAreSkipped) {
  const auto samples = ramp(1000, 2, 1000);
  // RIFF pads an odd chunk such as this one of 37 bytes to an even length, so the step to the next
  // chunk is more than the stated size.
  const std::string extra = chunk("LIST", std::string(37, 'x')) + chunk("fact", u32(1000));
  for (const std::string& file :
       {wav(2, 22050, 16, pcm16(samples)), wav(2, 22050, 16, pcm16(samples), extra)}) {
    decoded_t d = decode(file);
    ASSERT_EQ(d.size, 4000u);
    EXPECT_EQ(d.format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(d.format.nChannels, 2);
    EXPECT_EQ(d.format.nSamplesPerSec, 22050u);
    EXPECT_EQ(d.format.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(d.format.cbSize, 0);
    EXPECT_EQ(d.sample(0), ramp_value(0, 1000));
    // 1000 stereo frames hold 2000 samples, so 1999 is the right channel of frame 999.
    EXPECT_EQ(d.sample(1999), ramp_value(999, 1000));
  }
}

TEST_F(WaveDataTest, DamagedWaveFilesGiveALoggedErrorAndNoSound) {
  const std::string good = wav(1, 44100, 16, pcm16(constant(100, 1, 7)));
  std::string bad_fmt = good;
  bad_fmt[16] = 10;  // "fmt " shorter than 16 bytes
  std::string wide = wav(1, 44100, 24, std::string(300, '\0'));
  struct case_t {
    const char* what;
    std::string file;
    const char* log;
  };
  // The first file declares 4000 bytes of data but holds 200. The second is cut at 36, after the
  // 12-byte RIFF header and the 24-byte fmt chunk, just where the data chunk would begin.
  const case_t cases[] = {
      {"truncated data", wav(1, 44100, 16, pcm16(constant(100, 1, 7)), "", 4000), "truncated data."},
      {"no data chunk", good.substr(0, 36), "no data chunk."},
      {"short fmt chunk", bad_fmt, "fmt chunk too short."},
      {"24-bit samples", wide, "unsupported wave format."},
      {"not a sound file", std::string("hello, this is text and not a sound at all"), "not a wave file."},
      {"data before fmt", std::string("RIFF") + u32(20) + "WAVE" + chunk("data", "abcd"),
       "data chunk before fmt"},
  };
  for (const case_t& c : cases) {
    // Cleared for each case, so that a count of exactly one below belongs to this file alone.
    log_.clear();
    decoded_t d = decode(c.file);
    EXPECT_EQ(d.size, 0u) << c.what;
    EXPECT_EQ(d.data, nullptr) << c.what;
    EXPECT_EQ(log_.count("dslib:Wave Error(test): "), 1u) << c.what;
    EXPECT_EQ(log_.count(c.log), 1u) << c.what;
  }
}

TEST_F(WaveDataTest, LimitCutsOrPadsTheSound) {
  // 100 mono samples make 200 bytes. The limit of 50 bytes keeps 25 samples, the last at index 24,
  // and 400 bytes leave samples 100 to 199 to be filled with silence.
  const std::string file = wav(1, 44100, 16, pcm16(constant(100, 1, 300)));
  decoded_t shorter = decode(file, 50);
  ASSERT_EQ(shorter.size, 50u);
  EXPECT_EQ(shorter.sample(24), 300);
  decoded_t longer = decode(file, 400);
  ASSERT_EQ(longer.size, 400u);
  EXPECT_EQ(longer.sample(99), 300);
  EXPECT_EQ(longer.sample(100), 0);
  EXPECT_EQ(longer.sample(199), 0);
  // Eight-bit silence is 128.
  decoded_t eight = decode(wav(1, 8000, 8, std::string(10, '\xC0')), 20);
  ASSERT_EQ(eight.size, 20u);
  EXPECT_EQ(eight.data.get()[9], 0xC0);
  EXPECT_EQ(eight.data.get()[10], 0x80);
}

TEST_F(WaveDataTest, GainScalesAndClipsSamples) {
  const std::vector<int16_t> s = {100, -100, 20000, -20000, 32767, -32768, 3};
  // Doubling 20000 would give 40000, beyond 16 bits, so it must stop at 32767 instead of wrapping
  // to a negative sample.
  decoded_t d = decode(wav(1, 44100, 16, pcm16(s)), 0, 2.0f);
  const std::vector<int16_t> doubled = {200, -200, 32767, -32768, 32767, -32768, 6};
  ASSERT_EQ(d.size, 14u);
  for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(d.sample(i), doubled[i]) << i;
  decoded_t half = decode(wav(1, 44100, 16, pcm16({101, -101})), 0, 0.5f);
  EXPECT_EQ(half.sample(0), 50);  // truncated toward zero
  EXPECT_EQ(half.sample(1), -50);
  // Eight-bit samples are unsigned around 128, so the gain applies to the distance from there:
  // 0x90 is +16 and becomes +32, 0xA0, while 0xF0 is +112 and its double clips at 0xFF.
  decoded_t eight = decode(wav(1, 8000, 8, std::string("\x90\x70\xF0\x10", 4)), 0, 2.0f);
  EXPECT_EQ(eight.data.get()[0], 0xA0);
  EXPECT_EQ(eight.data.get()[1], 0x60);
  EXPECT_EQ(eight.data.get()[2], 0xFF);
  EXPECT_EQ(eight.data.get()[3], 0x00);
}

TEST_F(WaveDataTest, OggVorbisDecodesToItsFullLength) {
  const size_t frames = 30000;
  decoded_t d = decode(ogg_sine(2, 44100, frames, 0.5f));
  ASSERT_EQ(d.size, frames * 4);
  EXPECT_EQ(d.format.nChannels, 2);
  EXPECT_EQ(d.format.nSamplesPerSec, 44100u);
  EXPECT_EQ(d.format.wBitsPerSample, 16);
  int16_t peak = 0;
  for (size_t i = 0; i < frames * 2; ++i)
    peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(d.sample(i))));
  // Half of full scale is 16384. Vorbis is lossy, so the peak is only near it.
  EXPECT_NEAR(peak, 16384, 1200);
  // With a limit the sound is cut there.
  decoded_t cut = decode(ogg_sine(1, 22050, frames), 1000);
  EXPECT_EQ(cut.size, 1000u);
}

TEST_F(WaveDataTest, DamagedOggFilesGiveALoggedErrorAndNoSound) {
  const std::string good = ogg_sine(1, 22050, 20000);
  std::string corrupt_header = good;
  // The leading "OggS" is left intact, so the file is still taken for Ogg and fails while its
  // Vorbis headers are read.
  for (size_t i = 40; i < 80; ++i) corrupt_header[i] ^= 0x5A;
  struct case_t {
    const char* what;
    std::string file;
  };
  // The header pages alone: every page up to the first with a sample position.
  size_t headers_end = 0;
  // A page has 27 fixed bytes, then a table with one length byte per segment, then the body, whose
  // size is the sum of that table. A page with one segment of 30 bytes thus takes 27 + 1 + 30 = 58
  // bytes.
  while (headers_end + 27 <= good.size() && good.compare(headers_end, 4, "OggS") == 0) {
    uint64_t granule = 0;
    // The position is little-endian at bytes 6 to 13 of the page, so it is built from the last
    // byte down.
    for (int i = 7; i >= 0; --i) granule = granule << 8 | static_cast<uint8_t>(good[headers_end + 6 + i]);
    if (granule != 0) break;
    const size_t segments = static_cast<uint8_t>(good[headers_end + 26]);
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += static_cast<uint8_t>(good[headers_end + 27 + i]);
    headers_end += 27 + segments + body;
  }
  // If no page had a position, the walk would reach the end and the headers-only case would hold
  // the whole sound.
  ASSERT_LT(headers_end, good.size());
  // A short sound (one audio page) cut in half: its headers read, no sample decodes.
  const std::string short_sound = ogg_sine(1, 22050, 2000);
  const case_t cases[] = {
      {"not Vorbis", std::string("OggS") + std::string(200, '\x01')},
      {"damaged header", corrupt_header},
      {"only the first page", good.substr(0, 60)},
      {"the header pages alone", good.substr(0, headers_end)},
      {"a short sound cut in half", short_sound.substr(0, short_sound.size() / 2)},
  };
  for (const case_t& c : cases) {
    log_.clear();
    decoded_t d = decode(c.file);
    EXPECT_EQ(d.size, 0u) << c.what;
    EXPECT_EQ(d.data, nullptr) << c.what;
    EXPECT_EQ(log_.count("dslib:Ogg/Vorbis Error(test): "), 1u) << c.what;
  }
}

TEST_F(WaveDataTest, BareMpegAudioConvertsAtItsRateAndSkipsTags) {
  const size_t frames = 22050;
  std::string mp3 = test_support::mp3_sine(2, 44100, frames, 192);
  ASSERT_GT(mp3.size(), 4u);
  // An ID3 tag of 20 bytes in front, an ID3v1 tag behind.
  std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x14", 10) + std::string(20, '\0');
  std::string v1 = "TAG" + std::string(125, ' ');
  for (const std::string& file : {mp3, id3 + mp3 + v1}) {
    decoded_t d = decode(file);
    // MPEG audio comes in whole frames of 1152 samples at this rate, so 22050 samples need at
    // least 20 frames, or 23040 samples, and the result is longer than the input.
    ASSERT_GT(d.size, frames * 4);
    EXPECT_EQ(d.format.nSamplesPerSec, 44100u);
    EXPECT_EQ(d.format.nChannels, 2);
    int16_t peak = 0;
    for (size_t i = 0; i < d.size / 2; ++i)
      peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(d.sample(i))));
    EXPECT_NEAR(peak, 16384, 2500);
  }
}

TEST_F(WaveDataTest, MpegAudioInsideAWaveFileConverts) {
  std::string mp3 = test_support::mp3_sine(1, 22050, 11025, 64);
  // fmt of MPEG layer 3: the header fields, then the 12 extra bytes.
  std::string fmt = u16(WAVE_FORMAT_MPEGLAYER3) + u16(1) + u32(22050) + u32(8000) + u16(1) + u16(0) +
                    u16(12) + u16(1) + u32(2) + u16(418) + u16(1) + u16(1393);
  std::string body =
      std::string("WAVE") + chunk("fmt ", fmt) + chunk("fact", u32(11025)) + chunk("data", mp3);
  // The RIFF size counts everything after itself, "WAVE" included.
  std::string file = std::string("RIFF") + u32(static_cast<uint32_t>(body.size())) + body;
  decoded_t d = decode(file);
  ASSERT_GT(d.size, 11025u * 2);
  EXPECT_EQ(d.format.nSamplesPerSec, 22050u);
  EXPECT_EQ(d.format.nChannels, 1);
}

TEST_F(WaveDataTest, DamagedMpegAudioGivesALoggedError) {
  // In 0x9C the two rate bits are both set, a reserved value, so the header is refused with a wave
  // error before any conversion.
  std::string reserved_rate("\xFF\xFB\x9C\x00", 4);  // sample-rate index 3
  decoded_t d = decode(reserved_rate + std::string(1000, '\0'));
  EXPECT_EQ(d.size, 0u);
  EXPECT_EQ(log_.count("dslib:Wave Error(test): "), 1u);
  log_.clear();
  // 0x90 has rate index 0, a valid one, so this file gets past the header check and fails in the
  // conversion, which logs under another prefix.
  std::string valid_header_then_junk = std::string("\xFF\xFB\x90\x00", 4) + std::string(3000, '\x11');
  d = decode(valid_header_then_junk);
  EXPECT_EQ(d.size, 0u);
  EXPECT_EQ(log_.count("dslib:ACM Error(test): unspecified error."), 1u);
}

TEST_F(WaveDataTest, LoadReadsFromArchivesAndSizeQueriesReadOnlyTheHeader) {
  // This chunk pushes the samples to byte 5052, so a size query has to find the data chunk well
  // past the start of the file.
  const std::string extra = chunk("LIST", std::string(5000, 'i'));
  mount({{"sound\\long.wav", wav(2, 44100, 16, pcm16(constant(2000, 2, 9)), extra)},
         {"sound\\music.ogg", ogg_sine(2, 44100, 5000)}});
  const std::string wav_path = GetResourcePath(RESOURCE_FOLDER::SOUND_WAV, "long");
  WAVEFORMATEX format{};
  // With no place for the data, only the size is asked for: 2000 stereo frames of 4 bytes.
  EXPECT_EQ(LoadWaveData(wav_path.c_str(), &format, nullptr, 0, 1.0f), 8000u);
  EXPECT_EQ(format.nSamplesPerSec, 44100u);
  void* data = nullptr;
  // A pointer that is null on entry makes the loader allocate the block, which the caller must
  // then free.
  EXPECT_EQ(LoadWaveData(wav_path.c_str(), nullptr, &data, 100, 1.0f), 100u);
  local_block_t<uint8_t> owned(static_cast<uint8_t*>(data));
  EXPECT_EQ(owned.get()[0], 9);
  // A size-only query of an Ogg file fails: its first bytes do not decode.
  const std::string ogg_path = GetResourcePath(RESOURCE_FOLDER::SOUND, "music");
  EXPECT_EQ(LoadWaveData(ogg_path.c_str(), nullptr, nullptr, 0, 1.0f), 0u);
  void* whole = nullptr;
  EXPECT_EQ(LoadWaveData(ogg_path.c_str(), nullptr, &whole, 0, 1.0f), 20000u);
  LocalFree(whole);
  // Copied into a caller's block.
  std::vector<uint8_t> mine(64, 0xEE);
  // A pointer that is already set is written through and left unchanged. The limit has to fit the
  // block, as the whole sound is 8000 bytes and this one holds 64.
  void* into = mine.data();
  EXPECT_EQ(LoadWaveData(wav_path.c_str(), nullptr, &into, 64, 1.0f), 64u);
  EXPECT_EQ(into, mine.data());
  EXPECT_EQ(mine[0], 9);
}

TEST_F(WaveDataTest, StreamingHeaderGivesTheSamplesTheFileReallyHolds) {
  const std::string path =
      loose("music/cut.wav", wav(2, 44100, 16, pcm16(constant(1000, 2, 1)), chunk("junk", "xx"), 100000));
  wave_info_t info;
  ASSERT_TRUE(ReadWaveInfo(path.c_str(), &info));
  EXPECT_EQ(info.data_size, 4000u);
  // The plain header takes 12 + 24 + 8 = 44 bytes, and the junk chunk before the data adds 8 + 2.
  EXPECT_EQ(info.data_offset, 44u + 10u);
  EXPECT_FALSE(ReadWaveInfo(loose("music/text.wav", "not a wave").c_str(), &info));
}

}  // namespace
