// The factory's dispatch: CreateEffect of an id bound to a trivial builder
// (the bounded request, the id's resolved row, the argument evaluation and
// the builder's adapter) beside a direct call of that builder with the
// same position. Rounds of 10,000 calls each side, alternately; the extra
// nanoseconds per call are ns_extra.
#include "effect/factory/effect_factory.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#include "effect/factory/builder_registry.h"
#include "paired_rounds.h"

namespace {

constexpr int kCalls = 10000;
// Id 4 runs one builder with the position alone.
constexpr int32_t kId = 4;

float sink = 0.0f;

// The trivial builder: takes the position in and makes nothing.
[[gnu::noinline]] CEffect* spawn_trivial(const float* position) {
  sink += position[0] + position[1] + position[2];
  return nullptr;
}

CEffect* spawn_adapter(const effect_args_t& args, void*) { return spawn_trivial(args[0].vec3()); }

void BM_EffectFactoryDispatch(benchmark::State& state) {
  effect_bindings_scope_t scope;
  if (!BindEffectBuilder("SpawnSmokeBall", {effect_arg_kind_t::kVec3}, spawn_adapter)) {
    state.SkipWithError("the builder does not bind");
    return;
  }
  EffectRequest request;
  request.effect_id = kId;
  request.position[0] = 1.0f;
  request.position[1] = 2.0f;
  request.position[2] = 3.0f;
  bench::paired_rounds(
      state, "direct",
      [&] {
        for (int i = 0; i < kCalls; ++i) {
          benchmark::DoNotOptimize(request);
          benchmark::DoNotOptimize(CreateEffect(request));
        }
      },
      [&] {
        for (int i = 0; i < kCalls; ++i) {
          benchmark::DoNotOptimize(request);
          benchmark::DoNotOptimize(spawn_trivial(request.position));
        }
      });
  const double ours_ns = state.counters["ours_ms"] * 1e6 / kCalls;
  const double direct_ns = state.counters["direct_ms"] * 1e6 / kCalls;
  state.counters["ns_dispatch"] = ours_ns;
  state.counters["ns_direct"] = direct_ns;
  state.counters["ns_extra"] = ours_ns - direct_ns;
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_EffectFactoryDispatch)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
