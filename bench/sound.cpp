// Sound figures: decoding a 3-minute Ogg Vorbis file through the sound
// loader and with plain libvorbisfile (seconds of audio per second of CPU
// each, and both alternately in one run: the median ratio of our time to
// libvorbisfile's), playing one cached sound effect 1,000 times
// (time and heap allocations per play; plays share the decoded samples), and
// the effects' PlaySoundEffect of a name played before beside its first play
// (which reads and decodes the file).
#include <benchmark/benchmark.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/sound/direct_sound.h"
#include "framework/sound/play_sound_effect.h"
#include "framework/sound/ogg_vorbis_encoder.h"
#include "framework/sound/sound_cache.h"
#include "framework/sound/volume.h"
#include "framework/sound/wave_data.h"
#include "paired.h"
#include "platform/base/local_heap.h"
#include "platform/base/special_folders.h"
#include "platform/dsound/backend/sound_device.h"
#include "platform/win32/timers.h"
#include "platform/win32/window.h"
#include "plib/resource_path.h"

// Heap allocations through operator new, counted while a play runs.
static std::atomic<uint64_t> g_news{0};
static std::atomic<uint64_t> g_new_bytes{0};

// GCC cannot see that the replaced operator new hands out malloc blocks.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
  g_news.fetch_add(1, std::memory_order_relaxed);
  g_new_bytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

constexpr long kRate = 44100;
constexpr int kChannels = 2;
constexpr double kSeconds = 180.0;

// A 3-minute stereo Ogg Vorbis file of a few mixed tones, encoded once.
const std::string& three_minute_ogg() {
  static const std::string file = EncodeOggVorbis(
      kChannels, kRate, static_cast<size_t>(kSeconds * kRate),
      [](size_t first, size_t count, float** buffer) {
        for (size_t i = 0; i < count; ++i) {
          const double t = static_cast<double>(first + i) / kRate;
          const float v =
              static_cast<float>(0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 331 * t) +
                                 0.1 * std::sin(2 * M_PI * 1240 * t * (1 + 0.01 * std::sin(t))));
          buffer[0][i] = v;
          buffer[1][i] = 0.8f * v;
        }
      });
  return file;
}

void decode_with_sound_loader(const std::string& ogg) {
  void* pcm = nullptr;
  uint32_t size = DecodeWaveData("bench", reinterpret_cast<const uint8_t*>(ogg.data()), ogg.size(), true,
                                 nullptr, &pcm, 0, 1.0f);
  benchmark::DoNotOptimize(size);
  LocalFree(pcm);
}

void BM_OggDecodeSoundLoader(benchmark::State& state) {
  const std::string& ogg = three_minute_ogg();
  for (auto _ : state) decode_with_sound_loader(ogg);
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggDecodeSoundLoader)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// As a command-line decoder does: open from memory, read into a small fixed
// buffer until the end, keep nothing.
struct memory_t {
  const std::string* data;
  size_t at;
};
size_t plain_read(void* out, size_t item, size_t count, void* source) {
  auto* m = static_cast<memory_t*>(source);
  size_t n = std::min(count * item, m->data->size() - m->at);
  std::memcpy(out, m->data->data() + m->at, n);
  m->at += n;
  return n / (item ? item : 1);
}
int plain_seek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<memory_t*>(source);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : m->data->size();
  if (base + offset < 0) return -1;
  m->at = std::min<size_t>(static_cast<size_t>(base + offset), m->data->size());
  return 0;
}
long plain_tell(void* source) { return static_cast<long>(static_cast<memory_t*>(source)->at); }

void decode_with_plain_vorbisfile(const std::string& ogg, std::vector<char>& buffer) {
  memory_t m{&ogg, 0};
  OggVorbis_File vf;
  ov_open_callbacks(&m, &vf, nullptr, 0, ov_callbacks{plain_read, plain_seek, nullptr, plain_tell});
  int section = 0;
  long total = 0;
  for (long got; (got = ov_read(&vf, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section)) > 0;)
    total += got;
  benchmark::DoNotOptimize(total);
  ov_clear(&vf);
}

void BM_OggDecodePlainVorbisfile(benchmark::State& state) {
  const std::string& ogg = three_minute_ogg();
  std::vector<char> buffer(4096);
  for (auto _ : state) decode_with_plain_vorbisfile(ogg, buffer);
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggDecodePlainVorbisfile)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Both decoders alternately; ratio = our time / libvorbisfile's (below 1 is
// faster).
void BM_OggDecode_VersusVorbisfile(benchmark::State& state) {
  const std::string& ogg = three_minute_ogg();
  std::vector<char> buffer(4096);
  bench::compare_alternately(
      state,
      [&] {
        decode_with_sound_loader(ogg);
        return -1.0;
      },
      [&] {
        decode_with_plain_vorbisfile(ogg, buffer);
        return -1.0;
      });
}
BENCHMARK(BM_OggDecode_VersusVorbisfile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// A loopback device and one cached sound effect, made once.
struct sound_setup_t {
  HWND__ window{};
  std::filesystem::path file;
  sound_setup_t() {
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    platform::dsound::set_loopback_mode(true);
    CreateDirectSound(&window);
    // The sound folder beside the executable holds the effect while the
    // benchmark runs.
    file = std::filesystem::path(platform::executable_path()).parent_path() / "sound" / "bench_se.wav";
    std::filesystem::create_directories(file.parent_path());
    std::vector<int16_t> samples(44100 / 2 * 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(8000 * std::sin(i * 0.03));
    auto u16 = [](uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
    auto u32 = [&](uint32_t v) {
      return u16(static_cast<uint16_t>(v)) + u16(static_cast<uint16_t>(v >> 16));
    };
    const std::string data(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    const std::string fmt = u16(1) + u16(2) + u32(44100) + u32(176400) + u16(4) + u16(16);
    const std::string body =
        "WAVEfmt " + u32(16) + fmt + "data" + u32(static_cast<uint32_t>(data.size())) + data;
    std::ofstream(file, std::ios::binary) << "RIFF" << u32(static_cast<uint32_t>(body.size())) << body;
    SoundEffectLevel = 10000;
  }
  ~sound_setup_t() {
    plovik::sound::reset();
    DestroyDirectSound();
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
};

// Made by the first play benchmark, taken down before the program ends
// (while the sound objects it uses still exist).
std::unique_ptr<sound_setup_t> g_sound_setup;

void BM_PlayCachedSoundEffect(benchmark::State& state) {
  if (!g_sound_setup) g_sound_setup = std::make_unique<sound_setup_t>();
  plovik::sound::play_se("bench_se", 1.0f, 0.0f);  // decoded and cached here, outside the timing
  uint64_t news = 0, bytes = 0, plays = 0;
  for (auto _ : state) {
    const uint64_t n0 = g_news, b0 = g_new_bytes;
    plovik::sound::buffer_ptr played = plovik::sound::play_se("bench_se", 1.0f, 0.0f);
    news += g_news - n0;
    bytes += g_new_bytes - b0;
    ++plays;
    if (!played) state.SkipWithError("the sound did not start");
  }
  state.counters["new_per_play"] = static_cast<double>(news) / static_cast<double>(plays);
  state.counters["new_bytes_per_play"] = static_cast<double>(bytes) / static_cast<double>(plays);
  state.counters["pcm_bytes"] = 44100 / 2 * 4;
  // Let the plays end and free themselves before the next repetition (the
  // timing has stopped with the loop).
  std::vector<float> out(2 * 44100);
  platform::dsound::render_loopback(GetDirectSound()->Device(), out.data(), 44100);
  platform::pump_timers(platform::timer_clock_ms() + 2000);
}
BENCHMARK(BM_PlayCachedSoundEffect)->Iterations(1000)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// Lets the plays of one run end and free themselves (outside the timing).
void drain_plays() {
  std::vector<float> out(2 * 44100);
  platform::dsound::render_loopback(GetDirectSound()->Device(), out.data(), 44100);
  platform::pump_timers(platform::timer_clock_ms() + 2000);
}

// PlaySoundEffect with the name's claim dropped before each play; `first`
// empties the sound cache too, so every play reads and decodes the file.
void play_sound_effect(benchmark::State& state, bool first) {
  if (!g_sound_setup) g_sound_setup = std::make_unique<sound_setup_t>();
  CurrentEffectVolume = 100;
  PlaySoundEffect("bench_se", 100, 0);
  for (auto _ : state) {
    state.PauseTiming();
    ClearSoundNames();
    if (first) plovik::sound::reset();
    state.ResumeTiming();
    if (!PlaySoundEffect("bench_se", 100, 0)) state.SkipWithError("the sound did not start");
  }
  drain_plays();
}
void BM_PlaySoundEffectFirst(benchmark::State& state) { play_sound_effect(state, true); }
void BM_PlaySoundEffectRepeated(benchmark::State& state) { play_sound_effect(state, false); }
BENCHMARK(BM_PlaySoundEffectFirst)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaySoundEffectRepeated)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  three_minute_ogg();  // encoded before any timing
  benchmark::RunSpecifiedBenchmarks();
  g_sound_setup.reset();
  benchmark::Shutdown();
  return 0;
}
