// One comparison of our code with its peer: both sides run alternately in one
// process, round after round, and the figure is the median of the per-round
// ratios, so a change in the machine's load touches both sides of a round alike.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

#include "median.h"

namespace bench {

// Seconds of CPU the calling thread has used: work a driver hands to threads
// of its own (a software GPU's rasteriser) is left out.
inline double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A side that times itself reports failure with this.
inline double failed() { return std::numeric_limits<double>::quiet_NaN(); }

// Each benchmark iteration is one round: `calls` calls of `ours`, then as many
// of `peer` (the order swaps every round). A side returns its own seconds for
// one call when it times itself (a child process, say), a negative number to
// be timed here, or failed() to end the benchmark with an error. The
// iteration time is ours (use UseManualTime); the counters give both sides'
// median times per call in milliseconds and the median ratio ours / peer, in
// wall-clock time ("ours_ms", "peer_ms", "ratio") and in CPU time of the
// calling thread ("ours_cpu_ms", "peer_cpu_ms", "cpu_ratio"); where the
// machine's software GL fills pixels on threads of its own, the wall clock
// mostly measures that filling, the same for both sides, and the CPU time
// what each side costs the thread that draws.
template <class Ours, class Peer>
void compare_alternately(benchmark::State& state, Ours&& ours, Peer&& peer, int calls = 1) {
  struct seconds_t {
    double wall, cpu;
  };
  std::vector<double> ours_times, peer_times, ratios, ours_cpu, peer_cpu, cpu_ratios;
  // Seconds per call of one side's batch.
  auto run = [calls](auto& side) {
    double own = 0;
    bool timed_itself = false;
    const double cpu_start = thread_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
      const double seconds = side();
      if (seconds != seconds) return seconds_t{seconds, seconds};  // failed
      if (seconds >= 0) {
        own += seconds;
        timed_itself = true;
      }
    }
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = thread_cpu_seconds() - cpu_start;
    return seconds_t{(timed_itself ? own : taken) / calls, cpu / calls};
  };
  bool peer_first = false;
  for (auto _ : state) {
    seconds_t ours_round, peer_round;
    if (peer_first) {
      peer_round = run(peer);
      ours_round = run(ours);
    } else {
      ours_round = run(ours);
      peer_round = run(peer);
    }
    const double ours_seconds = ours_round.wall, peer_seconds = peer_round.wall;
    peer_first = !peer_first;
    if (ours_seconds != ours_seconds || peer_seconds != peer_seconds) {
      state.SkipWithError("one side failed");
      return;
    }
    state.SetIterationTime(ours_seconds * calls);
    ours_times.push_back(ours_seconds);
    peer_times.push_back(peer_seconds);
    ratios.push_back(peer_seconds > 0 ? ours_seconds / peer_seconds : 0);
    ours_cpu.push_back(ours_round.cpu);
    peer_cpu.push_back(peer_round.cpu);
    cpu_ratios.push_back(peer_round.cpu > 0 ? ours_round.cpu / peer_round.cpu : 0);
  }
  state.counters["ours_ms"] = median(ours_times) * 1e3;
  state.counters["peer_ms"] = median(peer_times) * 1e3;
  state.counters["ratio"] = median(ratios);
  state.counters["ours_cpu_ms"] = median(ours_cpu) * 1e3;
  state.counters["peer_cpu_ms"] = median(peer_cpu) * 1e3;
  state.counters["cpu_ratio"] = median(cpu_ratios);
  state.counters["rounds"] = static_cast<double>(ratios.size());
}

}  // namespace bench
