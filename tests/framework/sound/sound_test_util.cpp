/*
 * Builds sound files in memory, mounts them as archives and renders what the framework plays into
 * float samples that tests can measure. The byte helpers feed wav, whose result goes to mount or
 * loose; the code under test then opens it by name. SetUp switches to the loopback device before
 * creating DirectSound, and render pulls frames from that device on request, so sound advances
 * only as far as a test asks. Timers run on a clock kept by the fixture and move only in
 * render_with_timers. Log lines are collected through a global debug output hook for as long as
 * the capture object lives.
 */
#include "sound_test_util.h"

#include <algorithm>
#include <cstring>
#include <numbers>

#include "framework/sound/ogg_vorbis_encoder.h"
#include "framework/sound/sound_cache.h"
#include "platform/base/text_codec.h"
#include "platform/win32/timers.h"
#include "plib/log.h"
#include "support/backend/sound_loopback.h"

namespace sound_test {

std::string u16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

std::string u32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// The size field counts the body alone. An odd body gets one zero byte after it that isn't
// counted: 5 bytes are announced as 5 but take up 6.
std::string chunk(const char id[4], const std::string& body) {
  std::string c = std::string(id, 4) + u32(static_cast<uint32_t>(body.size())) + body;
  if (body.size() & 1) c += '\0';
  return c;
}

std::string pcm16(const std::vector<int16_t>& samples) {
  std::string s(samples.size() * 2, '\0');
  for (size_t i = 0; i < samples.size(); ++i) {
    s[2 * i] = static_cast<char>(samples[i] & 0xFF);
    s[2 * i + 1] = static_cast<char>((samples[i] >> 8) & 0xFF);
  }
  return s;
}

std::vector<int16_t> constant(size_t frames, int channels, int16_t value) {
  return std::vector<int16_t>(frames * channels, value);
}

// Starts at 200, so a ramp sample can't be mistaken for silence. With a period of 4, frame 5 gives
// 200 + 1 × 2 = 202. The period must not be 0, and above 16284 the value no longer fits 16 bits.
int16_t ramp_value(size_t frame, size_t period) { return static_cast<int16_t>(200 + (frame % period) * 2); }

std::vector<int16_t> ramp(size_t frames, int channels, size_t period) {
  std::vector<int16_t> s(frames * channels);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) s[i * channels + c] = ramp_value(i, period);
  return s;
}

std::string wav(int channels, uint32_t rate, int bits, const std::string& samples,
                const std::string& before_data, uint32_t announced_size) {
  // Bytes per frame: 2 channels of 16 bits make 4, and at 44100 Hz 176400 bytes per second.
  const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  std::string fmt = u16(1) + u16(static_cast<uint16_t>(channels)) + u32(rate) + u32(rate * block) +
                    u16(block) + u16(static_cast<uint16_t>(bits));
  // Put together by hand instead of through chunk, so that the announced size can differ from the
  // bytes present. An odd sample length gets no padding byte here. UINT32_MAX stands for the true
  // size.
  std::string data =
      std::string("data", 4) +
      u32(announced_size == UINT32_MAX ? static_cast<uint32_t>(samples.size()) : announced_size) + samples;
  std::string body = std::string("WAVE", 4) + chunk("fmt ", fmt) + before_data + data;
  // The RIFF size counts from "WAVE" on and uses the real length, even when the data chunk
  // announces another.
  return std::string("RIFF", 4) + u32(static_cast<uint32_t>(body.size())) + body;
}

std::string ogg_sine(int channels, long rate, size_t frames, float amplitude, float frequency) {
  std::string out = EncodeOggVorbis(channels, rate, frames, [&](size_t first, size_t count, float** buffer) {
    for (size_t i = 0; i < count; ++i) {
      // The encoder asks for blocks; first + i is the frame's place in the whole file, which keeps
      // the sine continuous from block to block.
      float v = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * frequency * (first + i) / rate);
      for (int c = 0; c < channels; ++c) buffer[c][i] = v;
    }
  });
  EXPECT_FALSE(out.empty());
  return out;
}

log_capture_t::log_capture_t() {
  // The hook holds a pointer to this object, so the destructor must remove it. The lock lets a
  // line arrive on another thread while a test reads.
  platform::set_debug_output_hook([this](std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(text);
  });
}

log_capture_t::~log_capture_t() { platform::set_debug_output_hook(nullptr); }

std::vector<std::string> log_capture_t::lines() {
  std::lock_guard lock(mutex_);
  return lines_;
}

size_t log_capture_t::count(const std::string& text) {
  std::lock_guard lock(mutex_);
  // Counts lines that contain the text; a line that has it twice counts once.
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
    return line.find(text) != std::string::npos;
  }));
}

void log_capture_t::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void SoundTest::SetUp() {
  SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
  SetArchiveBaseFolder(nullptr);
  // Must come before CreateDirectSound, which opens the device.
  test_support::set_loopback_mode(true);
  // A failure returns from this function only. A derived SetUp carries on, but gtest then skips
  // the test body and still calls TearDown.
  ASSERT_EQ(CreateDirectSound(&window_), S_OK);
  clock_ms_ = platform::timer_clock_ms();
}

void SoundTest::TearDown() {
  // Cached sounds go before the device they were played on, and loopback mode is switched off only
  // once the device is gone.
  plovik::sound::reset();
  plovik::sound::set_voice_volume_function(nullptr);
  DestroyDirectSound();
  test_support::set_loopback_mode(false);
  UnmountPakArchives();
  CloseArchiveEvents();
  SetArchiveBaseFolder(nullptr);
}

void SoundTest::mount(const std::vector<std::pair<std::string, std::string>>& files) {
  test_support::pak_writer_t pak;
  for (const auto& [path, bytes] : files) pak.add_file(path, bytes);
  // The counter gives each archive its own file, so a second mount in one test doesn't overwrite
  // one that is already open.
  const auto file = home_.path() / ("sounds" + std::to_string(pak_count_++) + ".pak");
  ASSERT_TRUE(test_support::write_bytes(file.string(), pak.build()));
  ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(file.string()).c_str(), nullptr));
}

std::string SoundTest::loose(const std::string& relative, const std::string& bytes) {
  const auto file = home_.path() / relative;
  scoped_home_t::write_file(file, bytes);
  return platform::wide_to_cp932(platform::game_path_from_os(file.string()));
}

std::vector<float> SoundTest::render(uint32_t frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  EXPECT_TRUE(test_support::render_loopback(ds()->Device(), out.data(), frames));
  return out;
}

std::vector<float> SoundTest::render_with_timers(uint32_t frames) {
  constexpr uint32_t kPiece = 441;  // 10 ms
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  // Catches up with the timer clock but never moves backwards, so timers set since the last call
  // don't see time reverse.
  clock_ms_ = std::max(clock_ms_, platform::timer_clock_ms());
  for (uint32_t done = 0; done < frames;) {
    const uint32_t n = std::min(kPiece, frames - done);
    EXPECT_TRUE(test_support::render_loopback(ds()->Device(), out.data() + 2 * static_cast<size_t>(done), n));
    done += n;
    // A last short piece also counts as 10 ms: 500 frames are rendered as 441 + 59 and advance the
    // clock by 20 ms.
    clock_ms_ += 10;
    platform::pump_timers(clock_ms_);
  }
  return out;
}

// The range is in frames, from inclusive and to exclusive, and is cut at the end of the samples.
// An empty range gives 0, which looks the same as silence.
float SoundTest::peak(const std::vector<float>& out, int channel, size_t from, size_t to) {
  float m = 0;
  for (size_t i = from; i < to && 2 * i + channel < out.size(); ++i)
    m = std::max(m, std::fabs(out[2 * i + channel]));
  return m;
}

}  // namespace sound_test
