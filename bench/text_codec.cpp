// Code page 932 to wide text on 10 MB of Japanese text, beside the system's
// iconv converting the same bytes into a buffer it keeps between rounds
// (paired rounds: see paired_rounds.h).
#include "platform/base/text_codec.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "paired_rounds.h"
#include "plib/string_cast.h"

namespace {

// Prose-like text: hiragana most, then kanji, katakana, punctuation, ASCII
// and line breaks.
std::string japanese_text(size_t bytes) {
  std::string text;
  text.reserve(bytes + 2);
  uint32_t seed = 2718;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  auto pair = [&](int lead, int trail) {
    text += static_cast<char>(lead);
    text += static_cast<char>(trail);
  };
  while (text.size() < bytes) {
    const uint32_t kind = next() % 100;
    if (kind < 45) {
      pair(0x82, 0x9F + static_cast<int>(next() % 83));  // hiragana
    } else if (kind < 75) {
      int trail = 0x40 + static_cast<int>(next() % 188);  // level-1 kanji
      pair(0x89 + static_cast<int>(next() % 15), trail >= 0x7F ? trail + 1 : trail);
    } else if (kind < 87) {
      pair(0x83, 0x40 + static_cast<int>(next() % 62));  // katakana
    } else if (kind < 93) {
      pair(0x81, next() % 2 ? 0x41 : 0x42);  // 、。
    } else if (kind < 98) {
      text += static_cast<char>('A' + next() % 26);
    } else {
      text += "\r\n";
    }
  }
  return text;
}

const std::string& sample() {
  static const std::string text = japanese_text(10u << 20);
  return text;
}

// The peer: iconv into a buffer sized once.
class iconv_peer_t {
 public:
  iconv_peer_t() : cd_(iconv_open("WCHAR_T", "CP932")), out_(sample().size()) {}
  ~iconv_peer_t() { iconv_close(cd_); }
  size_t convert(const std::string& text) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* dst = reinterpret_cast<char*>(out_.data());
    size_t out_left = out_.size() * sizeof(wchar_t);
    iconv(cd_, &in, &in_left, &dst, &out_left);
    return out_.size() - out_left / sizeof(wchar_t);
  }

 private:
  iconv_t cd_;
  std::vector<wchar_t> out_;
};

// One round per iteration: ours and iconv, over the whole sample each.
template <class Ours>
void versus_iconv(benchmark::State& state, Ours ours) {
  iconv_peer_t peer;
  const std::string& text = sample();
  bench::paired_rounds(
      state, "iconv", [&] { benchmark::DoNotOptimize(ours(text)); },
      [&] { benchmark::DoNotOptimize(peer.convert(text)); });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()) * 2);
}

void BM_Cp932ToWideVsIconv(benchmark::State& state) {
  versus_iconv(state, [](const std::string& text) { return platform::cp932_to_wide(text).size(); });
}
BENCHMARK(BM_Cp932ToWideVsIconv)->Unit(benchmark::kMillisecond)->Iterations(15);

// The Windows pattern: measure, then convert into the caller's buffer.
void BM_MultiByteToWideCharVsIconv(benchmark::State& state) {
  std::vector<wchar_t> buffer;
  versus_iconv(state, [&](const std::string& text) {
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), length, nullptr, 0);
    buffer.resize(static_cast<size_t>(needed));
    return MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), length, buffer.data(), needed);
  });
}
BENCHMARK(BM_MultiByteToWideCharVsIconv)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_StringCastVsIconv(benchmark::State& state) {
  versus_iconv(state, [](const std::string& text) {
    return string_cast_t<wchar_t, char>::convert(text.data(), static_cast<int32_t>(text.size())).size();
  });
}
BENCHMARK(BM_StringCastVsIconv)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
