// A process saving slots in a loop is killed at random moments: every slot
// file it leaves is a whole save of one generation.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

#include "core/engine.h"
#include "persist/save_state.h"
#include "tests/persist/save_fixture.h"

namespace {

// Gives every local variable the same generation, so a file mixed from two saves would show. It
// leaves through _exit, so the forked child never returns into the test runner or runs its exit
// handlers.
[[noreturn]] void SaveForever(const std::string& folder, int32_t first) {
  HeadlessPlatform platform{HeadlessOptions{false, 60000, nullptr}};
  auto engine = std::make_unique<Engine>(platform);
  Engine& e = *engine;
  e.life.gameFolder = folder;
  SetScriptText(e.script, "*start\nmov %0,1\nend\n");
  for (int32_t generation = first; generation < first + 100000; ++generation) {
    std::string text = "g";
    text += std::to_string(generation);
    for (int n = 0; n < kLocalVariableCount; ++n) {
      e.vars.numbers[size_t(n)] = generation;
      e.vars.strings[size_t(n)] = text;
    }
    // A save writes the last snapshot, so each generation needs one of its own before SaveGame.
    TakeSnapshotNow(e);
    SaveGame(e, 1 + generation % 3);
  }
  _exit(0);
}

void ExpectWholeSave(const std::string& bytes) {
  const std::vector<SaveRow> rows = SplitSaveRows(bytes, 0);
  // A last row with this name and all 4 bytes shows that the file neither stops early nor runs on.
  ASSERT_EQ(rows.back().name, "statement index");
  ASSERT_EQ(rows.back().bytes.size(), 4u);
  std::string number, text;
  for (const SaveRow& row : rows) {
    if (row.name == "%0") number = row.bytes;
    if (row.name == "$0") text = row.bytes;
  }
  int32_t generation = 0;
  ASSERT_EQ(number.size(), 4u);
  std::memcpy(&generation, number.data(), 4);
  EXPECT_EQ(text, std::string("g") + std::to_string(generation) + std::string(1, '\0'));
  for (const SaveRow& row : rows) {
    if (row.name[0] == '%') {
      EXPECT_EQ(row.bytes, number) << row.name;
    }
    if (row.name[0] == '$') {
      EXPECT_EQ(row.bytes, text) << row.name;
    }
  }
}

TEST(SaveCrashSafety, ASaverKilledAtRandomMomentsLeavesOnlyWholeSlots) {
  GameFolder game;
  std::mt19937 random(20261221);
  int slotsSeen = 0;
  for (int round = 0; round < 20; ++round) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // Rounds start 1,000,000 apart and run at most 100,000 generations, so no number is used by
    // two rounds.
    if (pid == 0) SaveForever(game.path(), round * 1000000);
    usleep(1000 + random() % 30000);
    kill(pid, SIGKILL);
    int status = 0;
    // Once the child is reaped, it can no longer write the slots while they are read.
    waitpid(pid, &status, 0);
    for (int slot = 1; slot <= 3; ++slot) {
      const std::string name = SaveFileName(slot);
      if (!game.exists(name)) continue;
      ++slotsSeen;
      ExpectWholeSave(game.read(name));
    }
    if (HasFailure()) break;
  }
  // Twenty rounds of three slots can give 60; the floor keeps the test from passing with hardly a
  // file checked.
  EXPECT_GT(slotsSeen, 20);
}

} // namespace
