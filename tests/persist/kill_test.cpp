// A process writing the persistent files in a loop is killed at random
// moments: every file it leaves is a whole one that some flush wrote.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "core/engine.h"
#include "persist/env_data.h"
#include "persist/global_variables.h"
#include "persist/log_files.h"
#include "persist/persistence.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr size_t kMarkBytes = 4096;

// prefix followed by the number (appended: GCC 12 misreads "x" + std::to_string(n)).
std::string Numbered(const char* prefix, int64_t n) {
  std::string s = prefix;
  s += std::to_string(n);
  return s;
}

void FillGlobals(Variables& vars, int64_t generation) {
  for (int n = kLocalVariableCount; n < kVariableCount; ++n) {
    vars.numbers[n] = static_cast<int32_t>(generation);
    vars.strings[n] = Numbered("g", generation);
  }
}

// The child: generation after generation of every file, until it is killed.
[[noreturn]] void WriteForever(const std::string& folder, int64_t first) {
  HeadlessPlatform platform{HeadlessOptions{false, 60000, nullptr}};
  auto engine = std::make_unique<Engine>(platform);
  Engine& e = *engine;
  e.life.gameFolder = folder;
  e.persistenceSettings.globalsEnabled = true;
  e.persistenceSettings.logsAndSettingsLoaded = true;
  e.logs.labelLogOn = e.logs.fileLogOn = true;
  for (int64_t generation = first; generation < first + 100000; ++generation) {
    FillGlobals(e.vars, generation);
    e.readMarks.bits.assign(kMarkBytes, static_cast<uint8_t>(generation));
    e.fonts.userFont = Numbered("f", generation);
    e.volumes.voice = static_cast<int32_t>(generation % 101);
    AddToList(e.logs.labelLog, Numbered("L", generation));
    AddToList(e.logs.fileLog, Numbered("F", generation));
    FlushPersistentData(e);
  }
  _exit(0);
}

// Each check: the file is exactly what one generation's flush writes.
void ExpectWholeGlobals(const std::string& bytes) {
  ASSERT_GE(bytes.size(), 4u);
  auto vars = std::make_unique<Variables>();
  ApplyGlobalVariablesImage(*vars, bytes);
  auto expected = std::make_unique<Variables>();
  FillGlobals(*expected, vars->numbers[kLocalVariableCount]);
  EXPECT_EQ(bytes, GlobalVariablesImage(*expected));
}

void ExpectWholeMarks(const std::string& bytes) {
  ASSERT_EQ(bytes.size(), kMarkBytes);
  EXPECT_EQ(bytes, std::string(kMarkBytes, bytes[0]));
}

void ExpectWholeEnvData(const std::string& bytes) {
  const EnvData data = ParseEnvData(bytes);
  EXPECT_EQ(EnvDataImage(data), bytes);
  ASSERT_EQ(data.font.rfind("f", 0), 0u) << data.font;
  EXPECT_EQ(data.voiceVolume, std::stoll(data.font.substr(1)) % 101);
}

void ExpectWholeLog(const std::string& bytes, const char* letter) {
  NameLog log;
  ReadLogFileImage(bytes, log);
  EXPECT_EQ(LogFileImage(log), bytes);
  ASSERT_FALSE(log.entries.empty());
  // One entry per generation since the writer started, none missing.
  const int64_t first = std::stoll(log.entries[0].substr(1));
  for (size_t i = 0; i < log.entries.size(); ++i)
    EXPECT_EQ(log.entries[i], Numbered(letter, first + static_cast<int64_t>(i)));
}

TEST(CrashSafety, AWriterKilledAtRandomMomentsLeavesOnlyWholeFiles) {
  GameFolder game;
  std::mt19937 random(20261221);
  int roundsWithFiles = 0;
  for (int round = 0; round < 24; ++round) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) WriteForever(game.path(), int64_t{round} * 1000000);
    usleep(1000 + random() % 40000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!game.exists("gloval.sav")) continue;
    ++roundsWithFiles;
    ExpectWholeGlobals(game.read("gloval.sav"));
    if (game.exists("kidoku.dat")) ExpectWholeMarks(game.read("kidoku.dat"));
    if (game.exists("envdata")) ExpectWholeEnvData(game.read("envdata"));
    if (game.exists("Orvnllog.dat")) ExpectWholeLog(game.read("Orvnllog.dat"), "L");
    if (game.exists("Orvnflog.dat")) ExpectWholeLog(game.read("Orvnflog.dat"), "F");
    if (HasFailure()) break;
  }
  // The writer got far enough to leave files in most rounds.
  EXPECT_GT(roundsWithFiles, 12);
}

} // namespace
