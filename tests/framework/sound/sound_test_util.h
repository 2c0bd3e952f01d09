// Sound fixtures made in code (wave files, Ogg Vorbis and MPEG audio encoded
// in-process) and a sound device on the loopback device whose samples a test
// renders and measures.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/sound/direct_sound.h"
#include "platform/base/debug_output.h"
#include "platform/base/special_folders.h"
#include "platform/win32/window.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "support/archive_writer.h"
#include "support/scoped_home.h"

namespace sound_test {

// Little-endian pieces of a file.
std::string u16(uint16_t v);
std::string u32(uint32_t v);
std::string chunk(const char id[4], const std::string& body);

// 16-bit samples as bytes.
std::string pcm16(const std::vector<int16_t>& samples);
// A constant 16-bit signal of `frames` frames.
std::vector<int16_t> constant(size_t frames, int channels, int16_t value);
// A ramp that repeats every `period` frames (the same on every channel).
int16_t ramp_value(size_t frame, size_t period);
std::vector<int16_t> ramp(size_t frames, int channels, size_t period);

// A RIFF wave file; `before_data` chunks come between "fmt " and "data".
std::string wav(int channels, uint32_t rate, int bits, const std::string& samples,
                const std::string& before_data = "", uint32_t announced_size = UINT32_MAX);

// An Ogg Vorbis file of `frames` frames of a sine of `amplitude` (0..1).
std::string ogg_sine(int channels, long rate, size_t frames, float amplitude = 0.5f,
                     float frequency = 440.0f);

// Every log line, as it reaches the debugger output.
class log_capture_t {
 public:
  log_capture_t();
  ~log_capture_t();
  std::vector<std::string> lines();
  size_t count(const std::string& text);
  void clear();

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A loopback sound device behind the framework's DirectSound, a window for
// its timers, a temporary HOME and an archive mounted in the executable's
// folder for the files tests name through the path service.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Mounts an archive holding these files (backslash paths relative to the
  // executable's folder, as "sound\\se001.wav").
  void mount(const std::vector<std::pair<std::string, std::string>>& files);
  // A loose file under the temporary HOME; returns its game path.
  std::string loose(const std::string& relative, const std::string& bytes);

  // Renders stereo frames (two floats each).
  std::vector<float> render(uint32_t frames);
  // Renders and fires the window timers as if real time passed at the same
  // pace; returns the samples.
  std::vector<float> render_with_timers(uint32_t frames);
  static float peak(const std::vector<float>& out, int channel, size_t from, size_t to);

  DirectSound* ds() const { return GetDirectSound(); }

  scoped_home_t home_;
  log_capture_t log_;
  HWND__ window_{};
  uint64_t clock_ms_ = 0;  // the timer clock the tests drive
  int pak_count_ = 0;
};

}  // namespace sound_test
