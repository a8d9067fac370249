#pragma once
// The reference of the picture benchmarks: memcpy of the same bytes, timed in
// the same run, so that each figure is reported as a ratio (x_memcpy).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

// Nanoseconds of one memcpy of that many bytes, the best of several rounds.
inline double MemcpyNanoseconds(size_t bytes) {
  std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
  double best = 1e18;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) {
      std::memcpy(to.data(), from.data(), bytes);
      benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / 200);
  }
  return best;
}

// Runs f in the benchmark loop and adds the ratio to memcpy of the bytes.
template <typename F> void RunAgainstMemcpy(benchmark::State& state, size_t bytes, F f) {
  const double memcpyNs = MemcpyNanoseconds(bytes);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    f();
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["memcpy_us"] = memcpyNs / 1000;
  state.counters["x_memcpy"] = took.count() / double(state.iterations()) / memcpyNs;
}
