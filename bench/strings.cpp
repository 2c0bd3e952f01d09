// Copying the program's text type shares a block (an interlocked add);
// concatenation builds one block. std::string is the yardstick.
#include <benchmark/benchmark.h>

#include <string>

#include "plib/basic_string.h"

using string_t = plovik::basic_string_t<char>;

// The source string outlives the loop, so its block stays alive throughout. Each pass times one
// copy plus the release of that copy at the closing brace.
static void BM_StringCopy(benchmark::State& state) {
  string_t s(std::string(static_cast<size_t>(state.range(0)), 'x'));
  for (auto _ : state) {
    string_t c = s;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_StringCopy)->Arg(8)->Arg(64)->Arg(4096);

// Here each copy duplicates the characters. At 8 they fit the string's inline buffer, while 64 and
// 4096 need a heap allocation per pass.
static void BM_StdStringCopy(benchmark::State& state) {
  std::string s(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    std::string c = s;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_StdStringCopy)->Arg(8)->Arg(64)->Arg(4096);

static void BM_StringConcat(benchmark::State& state) {
  string_t a(std::string(static_cast<size_t>(state.range(0)), 'a'));
  string_t b(std::string(static_cast<size_t>(state.range(0)), 'b'));
  for (auto _ : state) {
    string_t c = a + b;
    benchmark::DoNotOptimize(c);
  }
  // Both operands have the argument's length, so a pass yields twice that: with 64, 128 bytes are
  // counted per iteration.
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_StringConcat)->Arg(8)->Arg(64)->Arg(4096);

static void BM_StdStringConcat(benchmark::State& state) {
  std::string a(static_cast<size_t>(state.range(0)), 'a');
  std::string b(static_cast<size_t>(state.range(0)), 'b');
  for (auto _ : state) {
    std::string c = a + b;
    benchmark::DoNotOptimize(c);
  }
  // Must use the same formula as BM_StringConcat, or the two throughput figures stop being
  // comparable.
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_StdStringConcat)->Arg(8)->Arg(64)->Arg(4096);

static void BM_StringHash(benchmark::State& state) {
  std::string text(static_cast<size_t>(state.range(0)), 'h');
  for (auto _ : state) {
    // Construction sits inside the timed loop, so the figure covers building the string as well as
    // hashing it.
    string_t s(text.data(), static_cast<int32_t>(text.size()));  // fresh block: hash not cached
    benchmark::DoNotOptimize(s.hash());
  }
}
BENCHMARK(BM_StringHash)->Arg(16)->Arg(1024);

BENCHMARK_MAIN();
