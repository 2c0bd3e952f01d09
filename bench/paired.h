// One comparison of our code with its peer: both sides run alternately in one
// process, round after round, and the figure is the median of the per-round
// ratios, so a change in the machine's load touches both sides of a round alike.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

namespace bench {

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
  return values[middle];
}

// A side that times itself reports failure with this.
inline double failed() { return std::numeric_limits<double>::quiet_NaN(); }

// Each benchmark iteration is one round: `calls` calls of `ours`, then as many
// of `peer` (the order swaps every round). A side returns its own seconds for
// one call when it times itself (a child process, say), a negative number to
// be timed here, or failed() to end the benchmark with an error. The
// iteration time is ours (use UseManualTime); the counters give both sides'
// median times per call in milliseconds and the median ratio ours / peer.
template <class Ours, class Peer>
void compare_alternately(benchmark::State& state, Ours&& ours, Peer&& peer, int calls = 1) {
  std::vector<double> ours_times, peer_times, ratios;
  // Seconds per call of one side's batch.
  auto run = [calls](auto& side) {
    double own = 0;
    bool timed_itself = false;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
      const double seconds = side();
      if (seconds != seconds) return seconds;  // failed
      if (seconds >= 0) {
        own += seconds;
        timed_itself = true;
      }
    }
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (timed_itself ? own : taken) / calls;
  };
  bool peer_first = false;
  for (auto _ : state) {
    double ours_seconds, peer_seconds;
    if (peer_first) {
      peer_seconds = run(peer);
      ours_seconds = run(ours);
    } else {
      ours_seconds = run(ours);
      peer_seconds = run(peer);
    }
    peer_first = !peer_first;
    if (ours_seconds != ours_seconds || peer_seconds != peer_seconds) {
      state.SkipWithError("one side failed");
      return;
    }
    state.SetIterationTime(ours_seconds * calls);
    ours_times.push_back(ours_seconds);
    peer_times.push_back(peer_seconds);
    ratios.push_back(peer_seconds > 0 ? ours_seconds / peer_seconds : 0);
  }
  state.counters["ours_ms"] = median(ours_times) * 1e3;
  state.counters["peer_ms"] = median(peer_times) * 1e3;
  state.counters["ratio"] = median(ratios);
  state.counters["rounds"] = static_cast<double>(ratios.size());
}

}  // namespace bench
