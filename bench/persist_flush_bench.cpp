// One FlushPersistentData of a large game (the read marks of a 5 MB script,
// every global variable set, full logs) against writing the same five files'
// bytes with fopen, fwrite, fsync and fclose in the same run: x_synced is what
// building the images and writing them atomically costs beyond the plain
// durable write of the same bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_scratch.h"
#include "core/engine.h"
#include "persist/env_data.h"
#include "persist/global_variables.h"
#include "persist/log_files.h"
#include "persist/persistence.h"
#include "platform/headless/headless_platform.h"

namespace {

// True only when the open, write, flush, sync and close all succeed. Once the file is open, it is
// closed whatever failed before.
bool PlainSyncedWrite(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The flush comes first because fsync covers only bytes that have left the stdio buffer. With ok
  // last, both are still tried after a short write.
  ok = std::fflush(file) == 0 && fsync(fileno(file)) == 0 && ok;
  return std::fclose(file) == 0 && ok;
}

void FillLargeGame(Engine& e, const std::string& folder) {
  e.life.gameFolder = folder;
  e.persistenceSettings.globalsEnabled = true;
  e.persistenceSettings.logsAndSettingsLoaded = true;
  e.logs.labelLogOn = e.logs.fileLogOn = true;
  // One bit for each byte of a 5 MB script: 0x500000 / 8 = 655360 bytes, each with four of its
  // eight bits set.
  e.readMarks.bits.assign(0x500000 / 8, 0x5A);
  // Starts past the local variables, which keep their initial values.
  for (int n = kLocalVariableCount; n < kVariableCount; ++n) {
    e.vars.numbers[n] = n;
    e.vars.strings[n] = "flag text of variable " + std::to_string(n);
  }
  for (int i = 0; i < 4000; ++i)
    AddToList(e.logs.labelLog, "scene_label_" + std::to_string(i));
  for (int i = 0; i < 1000; ++i)
    AddToList(e.logs.fileLog, "cg/event_picture_" + std::to_string(i) + ".bmp");
  e.fonts.userFont = "IPAGothic";
}

void BM_FlushPersistentData(benchmark::State& state) {
  // Declared before the engine and platform, so the folder is removed after both are destroyed.
  BenchScratchFolder folder;
  if (folder.path.empty()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  HeadlessPlatform platform{HeadlessOptions{false, 60000, nullptr}};
  auto engine = std::make_unique<Engine>(platform);
  Engine& e = *engine;
  FillLargeGame(e, folder.path);

  // Built once, outside both timings: the reference pays only for writing, while the flush also
  // pays for building its images.
  const std::vector<std::string> images = {std::string(e.readMarks.bits.begin(), e.readMarks.bits.end()),
                                           GlobalVariablesImage(e.vars), EnvDataImage(CurrentEnvData(e)),
                                           LogFileImage(e.logs.fileLog), LogFileImage(e.logs.labelLog)};
  size_t bytes = 0;
  for (const std::string& image : images)
    bytes += image.size();
  // The fastest of five rounds, each writing all five files; the start value exceeds any real
  // round.
  double referenceNs = 1e18;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    // The folder path already ends with a slash, so the files become plain0 to plain4 inside it.
    for (size_t i = 0; i < images.size(); ++i)
      benchmark::DoNotOptimize(PlainSyncedWrite(folder.path + "plain" + std::to_string(i), images[i]));
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    referenceNs = std::min(referenceNs, took.count());
  }

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    FlushPersistentData(e);
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  // A mean over the flushes, set against the best reference round: 30 ms against 10 ms gives
  // x_synced 3.
  const double ns = took.count() / double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["bytes"] = double(bytes);
  state.counters["synced_us"] = referenceNs / 1000;
  state.counters["x_synced"] = ns / referenceNs;
}
// The fixed count replaces the library's own search for an iteration count, so each run does 20
// flushes.
BENCHMARK(BM_FlushPersistentData)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
