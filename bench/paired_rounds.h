// Side-by-side figures: our side and a peer run alternately in one process,
// one round of each per benchmark iteration (which goes first alternates), so
// both meet the same machine load; the figure is the median of the per-round
// ratios ours / peer (below 1: ours is faster).
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "median.h"

namespace bench {

// `ours` and `peer` each run one round, after their untimed `prepare` when
// given; counters: ratio_median and the median round time of each side in
// milliseconds ("ours_ms", `peer_name` + "_ms"), and the same for the CPU
// time of the calling thread alone ("cpu_ratio_median", "ours_cpu_ms", ...),
// which leaves out work done on other threads (a software GPU's), and of the
// whole process ("process_cpu_ratio_median", ...), which counts those threads
// but not other programs sharing the machine.
template <class Ours, class Peer>
void paired_rounds(benchmark::State& state, const std::string& peer_name, Ours&& ours, Peer&& peer,
                   const std::function<void()>& prepare_ours = {},
                   const std::function<void()>& prepare_peer = {}) {
  struct times_t {
    double wall, cpu, process;
  };
  std::vector<double> ratios, ours_ms, peer_ms, cpu_ratios, ours_cpu_ms, peer_cpu_ms, process_ratios,
      ours_process_ms, peer_process_ms;
  bool ours_first = true;
  auto cpu_clock = [](clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  auto timed = [&](auto& side, const std::function<void()>& prepare) {
    if (prepare) prepare();
    const double cpu = cpu_clock(CLOCK_THREAD_CPUTIME_ID), process = cpu_clock(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    side();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return times_t{wall, cpu_clock(CLOCK_THREAD_CPUTIME_ID) - cpu,
                   cpu_clock(CLOCK_PROCESS_CPUTIME_ID) - process};
  };
  for (auto _ : state) {
    times_t t_ours, t_peer;
    if (ours_first) {
      t_ours = timed(ours, prepare_ours);
      t_peer = timed(peer, prepare_peer);
    } else {
      t_peer = timed(peer, prepare_peer);
      t_ours = timed(ours, prepare_ours);
    }
    ours_first = !ours_first;
    ratios.push_back(t_ours.wall / t_peer.wall);
    ours_ms.push_back(t_ours.wall * 1e3);
    peer_ms.push_back(t_peer.wall * 1e3);
    cpu_ratios.push_back(t_ours.cpu / t_peer.cpu);
    ours_cpu_ms.push_back(t_ours.cpu * 1e3);
    peer_cpu_ms.push_back(t_peer.cpu * 1e3);
    process_ratios.push_back(t_ours.process / t_peer.process);
    ours_process_ms.push_back(t_ours.process * 1e3);
    peer_process_ms.push_back(t_peer.process * 1e3);
  }
  state.counters["ratio_median"] = median(ratios);
  state.counters["ours_ms"] = median(ours_ms);
  state.counters[peer_name + "_ms"] = median(peer_ms);
  state.counters["cpu_ratio_median"] = median(cpu_ratios);
  state.counters["ours_cpu_ms"] = median(ours_cpu_ms);
  state.counters[peer_name + "_cpu_ms"] = median(peer_cpu_ms);
  state.counters["process_cpu_ratio_median"] = median(process_ratios);
  state.counters["ours_process_ms"] = median(ours_process_ms);
  state.counters[peer_name + "_process_ms"] = median(peer_process_ms);
}

}  // namespace bench
