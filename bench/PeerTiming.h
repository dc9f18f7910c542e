#pragma once

// Times a measured step and its peer in the same iterations of a benchmark, so that both see
// the same machine load: the iteration time is the measured step's; the counters say the
// peer's time (peer_ms) and the ratio of the two (times_peer).

#include <chrono>

#include <benchmark/benchmark.h>

template <class Measured, class Peer>
inline void timeAgainstPeer(benchmark::State& state, Measured&& measuredStep, Peer&& peerStep) {
    double measured = 0, peer = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        measuredStep();
        const auto middle = std::chrono::steady_clock::now();
        peerStep();
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        measured += seconds;
        peer += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(seconds);
    }
    state.counters["peer_ms"] = benchmark::Counter(1000 * peer / double(state.iterations()));
    state.counters["times_peer"] = benchmark::Counter(peer > 0 ? measured / peer : 0);
}
