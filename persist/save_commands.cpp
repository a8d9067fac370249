// The script's save commands: saving and loading a slot, switching save
// points on and off, and asking whether a slot exists and when it was saved.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "core/commands.h"
#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "core/value_commands.h"
#include "persist/rollback.h"
#include "persist/save_state.h"
#include "platform/file_resolver.h"
#include "persist/player_folder.h"

namespace {

// The slot's file when it exists as a file.
std::string ExistingSaveFile(Engine& engine, int32_t slot) {
  const std::string path = ResolveGameFile(PlayerFolder(engine), SaveFileName(slot));
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error) ? path : std::string();
}

void CmdSaveGame(Engine& engine) { SaveGame(engine, ReadNumberParam(engine)); }

void CmdLoadGame(Engine& engine) {
  LoadGame(engine, ReadNumberParam(engine));
  // Set once LoadGame returns, even for a slot without a file, as LoadGame returns no result to
  // test.
  engine.saves.justLoaded = true;
}

void CmdSaveOn(Engine& engine) { engine.saves.saveEnabled = true; }

// rollbackpages n (define block): how many pages the player can step back; 0 turns stepping back off.
void CmdRollbackPages(Engine& engine) {
  const int32_t pages = ReadNumberParam(engine);
  RollbackHistory& history = engine.rollback;
  history.capacity = std::clamp(pages, 0, kMaxRollbackPages);
  history.pages.clear();
  history.pages.shrink_to_fit();
  ClearRollback(engine);
}

// rollbackoff / rollbackon: stop and resume keeping pages (a mini-game's state is never stepped back).
void CmdRollbackOff(Engine& engine) { engine.rollback.keeping = false; }
void CmdRollbackOn(Engine& engine) { engine.rollback.keeping = true; }
void CmdSaveOff(Engine& engine) { engine.saves.saveEnabled = false; }

// savefileexist %var, slot
void CmdSaveFileExist(Engine& engine) {
  SkipBlanks(engine);
  if (engine.script.buffer[size_t(engine.script.cursor)] != '%')
    ScriptFail(engine, "エラー", "savefileexistの第一引数は数字変数です。");
  // Past the '%', the number reader yields the variable's index instead of its value: %5 gives 5.
  ++engine.script.cursor;
  const int32_t index = CheckVariableIndex(engine, ReadNumberParam(engine));
  ExpectComma(engine);
  const int32_t slot = ReadNumberParam(engine);
  // Stored last, so a slot given through the same variable is read before the answer overwrites
  // it.
  engine.vars.numbers[size_t(index)] = ExistingSaveFile(engine, slot).empty() ? 0 : 1;
}

// savetime slot, %month, %day, %hour, %minute
void CmdSaveTime(Engine& engine) {
  static constexpr const char* kMessages[4] = {
      "savedateの第二引数は数字変数です。", "savedateの第三引数は数字変数です。",
      "savedateの第四引数は数字変数です。", "savedateの第五引数は数字変数です。"};
  const int32_t slot = ReadNumberParam(engine);
  int32_t targets[4] = {};
  // All four targets are parsed before the file is looked up, leaving the cursor past the whole
  // command even when the slot is empty.
  for (int i = 0; i < 4; ++i) {
    ExpectComma(engine);
    targets[i] = ReadNumericTarget(engine, kMessages[i]);
  }
  const std::string path = ExistingSaveFile(engine, slot);
  struct stat info {};
  // The file can vanish after the existence check, so a failing stat counts as no save.
  if (path.empty() || stat(path.c_str(), &info) != 0) {
    // Only the month is cleared; day, hour and minute keep their old values. A real month is never
    // 0.
    engine.vars.numbers[size_t(targets[0])] = 0;
    return;
  }
  std::tm local{};
  const time_t modified = info.st_mtime;
  localtime_r(&modified, &local);
  // tm_mon counts from 0, so March is 2 + 1 = 3.
  const int32_t values[4] = {local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
  for (int i = 0; i < 4; ++i)
    engine.vars.numbers[size_t(targets[i])] = values[i];
}

} // namespace

namespace {

constexpr CommandEntry kSaveCommands[] = {
    {"savegame", CommandClass::RunOnly, "n", CmdSaveGame},
    {"loadgame", CommandClass::RunOnly, "n", CmdLoadGame},
    {"saveon", CommandClass::RunOnly, "", CmdSaveOn},
    {"saveoff", CommandClass::RunOnly, "", CmdSaveOff},
    {"rollbackpages", CommandClass::DefineOnly, "n", CmdRollbackPages},
    {"rollbackoff", CommandClass::RunOnly, "", CmdRollbackOff},
    {"rollbackon", CommandClass::RunOnly, "", CmdRollbackOn},
    {"savefileexist", CommandClass::RunOnly, "%,n", CmdSaveFileExist},
    {"savetime", CommandClass::Common, "n,%,%,%,%", CmdSaveTime},
};

} // namespace

CommandTable SaveCommands() { return kSaveCommands; }
