// The lip-sync level of the portraits: the loudest of three playing scenario
// voices, asked once a frame, beside the 16.7 ms frame budget, with the heap
// allocations per frame (none: the level reads the playing buffers in place).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "framework/sound/direct_sound.h"
#include "framework/sound/volume.h"
#include "platform/base/special_folders.h"
#include "platform/dsound/backend/sound_device.h"
#include "platform/win32/window.h"
#include "plib/resource_path.h"
#include "script/sound/voice_groups.h"
#include "script/sound/voice_playback.h"

namespace {

// Generated wave files are played through a sound device in loopback mode, which moves on only
// when the benchmark renders from it. Each iteration renders one frame's worth of sound with the
// timer paused, then measures a single VoicePlayLevel call. voice_setup_t owns the surroundings:
// its constructor writes the files and starts the sound, and its destructor undoes both on every
// way out of the benchmark.
constexpr double kFrameBudget = 1.0 / 60;
const char* const kVoices[] = {"SH_bench1", "ZM_bench2", "ZF_bench3"};

// Low byte first: le(44100, 4) gives 44 AC 00 00. `bytes` may be at most 4, as a shift by 32 bits
// is undefined.
std::string le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// Three 20-second mono lines whose loudness moves like speech, in the voice
// folder beside the executable while the benchmark runs.
struct voice_setup_t {
  HWND__ window{};
  std::vector<std::filesystem::path> files;
  voice_setup_t() {
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    // Set before CreateDirectSound, so the device is created with the mode already chosen.
    platform::dsound::set_loopback_mode(true);
    CreateDirectSound(&window);
    SetSeVolumeParams({10000, 10000});
    const auto folder = std::filesystem::path(platform::executable_path()).parent_path() / "voice";
    std::filesystem::create_directories(folder);
    for (int v = 0; v < 3; ++v) {
      std::vector<int16_t> samples(44100 * 20);
      for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / 44100;
        // Swings between 0 and 1, three, four or five times a second depending on the voice. The
        // peak of 12000 stays well inside 16 bits.
        const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * (3 + v) * t);
        samples[i] = static_cast<int16_t>(12000 * envelope * std::sin(2 * M_PI * (180 + 40 * v) * t));
      }
      const std::string data(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
      // The byte rate is 44100 * 2 = 88200 for mono 16-bit samples. The RIFF size leaves out its
      // own 8 bytes: 36 bytes of headers and 1,764,000 of samples make 1,764,036.
      const std::string body = "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(44100, 4) + le(88200, 4) +
                               le(2, 2) + le(16, 2) + "data" + le(static_cast<uint32_t>(data.size()), 4) +
                               data;
      files.push_back(folder / (std::string(kVoices[v]) + ".wav"));
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before any voice is played.
      std::ofstream(files.back(), std::ios::binary)
          << "RIFF" << le(static_cast<uint32_t>(body.size()), 4) << body;
    }
  }
  ~voice_setup_t() {
    // Voices stop and the sound goes before the files are removed. The error code keeps a failed
    // removal from throwing out of the destructor.
    StopAllVoices();
    DestroyDirectSound();
    std::error_code ignored;
    for (const auto& f : files) std::filesystem::remove(f, ignored);
  }
};

void BM_LipSyncLevel_ThreeVoices(benchmark::State& state) {
  voice_setup_t setup;
  for (const char* name : kVoices)
    if (!PlayVoice(name, false)) return state.SkipWithError("a voice did not start");
  if (VoiceList().size() != 3) return state.SkipWithError("three voices are not playing");
  // The device moves on between frames as it would in real time.
  std::vector<float> mix(2 * 735);
  uint64_t allocations = 0, frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::dsound::render_loopback(GetDirectSound()->Device(), mix.data(), 735);
    // Read after the rendering, so what the mixer allocates isn't charged to the level.
    const uint64_t before = bench::allocations;
    state.ResumeTiming();
    // A clock of its own around the one call keeps the cost of pausing and resuming out of the
    // reported counters.
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(VoicePlayLevel());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocations += bench::allocations - before;
    ++frames;
  }
  const double per_frame = seconds / static_cast<double>(frames);
  state.counters["level_us"] = per_frame * 1e6;
  state.counters["budget_us"] = kFrameBudget * 1e6;
  // A level that took 10 us would be a share of about 0.0006.
  state.counters["share_of_budget"] = per_frame / kFrameBudget;
  state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_LipSyncLevel_ThreeVoices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
