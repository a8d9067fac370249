// The atomic writer against plain writes of the same bytes into the same
// folder, timed in the same run: x_plain against fopen, fwrite and fclose
// (no sync, a torn file on a crash), x_synced against the same plus fsync of
// the file (what durability alone costs). Scratch files skip the syncs.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_scratch.h"
#include "platform/atomic_file.h"

namespace {

bool PlainWrite(const std::string& path, const std::string& bytes, bool sync) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (sync) ok = std::fflush(file) == 0 && fsync(fileno(file)) == 0 && ok;
  return std::fclose(file) == 0 && ok;
}

// Nanoseconds of one plain write, the best of several rounds.
double PlainNanoseconds(const std::string& path, const std::string& bytes, bool sync) {
  double best = 1e18;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i)
      benchmark::DoNotOptimize(PlainWrite(path, bytes, sync));
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / 10);
  }
  return best;
}

void BM_WriteFileAtomically(benchmark::State& state) {
  BenchScratchFolder folder;
  if (folder.path.empty()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const std::string bytes(size_t(state.range(0)), 'x');
  const std::string reference = folder.path + "plain.dat", target = folder.path + "atomic.dat";
  const double plainNs = PlainNanoseconds(reference, bytes, false);
  const double syncedNs = PlainNanoseconds(reference, bytes, true);
  const auto start = std::chrono::steady_clock::now();
  const AtomicWriteOptions options{.durable = state.range(1) != 0, .faults = {}};
  for (auto _ : state)
    if (!WriteFileAtomically(target, bytes, options)) state.SkipWithError("the write failed");
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  const double ns = took.count() / double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  state.counters["plain_us"] = plainNs / 1000;
  state.counters["synced_us"] = syncedNs / 1000;
  state.counters["x_plain"] = ns / plainNs;
  state.counters["x_synced"] = ns / syncedNs;
}
// A settings file, a save slot, a screenshot; durable (1) and scratch (0).
BENCHMARK(BM_WriteFileAtomically)
    ->ArgsProduct({{4 << 10, 256 << 10, 2 << 20}, {1, 0}})
    ->ArgNames({"bytes", "durable"})
    ->UseRealTime();

} // namespace
