// Commands of saving and of the persistent files: the define-block switches
// and `kidokumode`, which runs in both modes.
#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "menus/menu_bar.h"
#include "menus/menu_commands.h"
#include "persist/persistence.h"
#include "persist/player_folder.h"
#include "persist/read_marks.h"

namespace {

// The slot count is taken as given; the list shows what it can.
void CmdSaveNumber(Engine& engine) { engine.saveMenuSettings.slotCount = ReadNumberParam(engine); }

void CmdSaveName(Engine& engine) {
  StringParam save = ReadStringParam(engine);
  ExpectComma(engine);
  StringParam load = ReadStringParam(engine);
  ExpectComma(engine);
  StringParam label = ReadStringParam(engine);
  engine.saveMenuSettings.saveTitle = save.view();
  engine.saveMenuSettings.loadTitle = load.view();
  engine.saveMenuSettings.slotLabel = label.view();
}

// loadgosub *label: after every successful load the label runs as a subroutine.
void CmdLoadGosub(Engine& engine) { engine.saveMenuSettings.loadGosubLabel = ReadLabelParam(engine).view(); }

// savedir "folder": the save slots and the player's files live in that folder
// of the game folder, made when missing. A name that would leave the game
// folder (absolute, or with a ".." part) is an error; the global variables
// are read again from the new folder.
void CmdSaveDir(Engine& engine) {
  std::string dir(ReadStringParam(engine).view());
  for (char& c : dir)
    if (c == '\\') c = '/';
  while (!dir.empty() && dir.back() == '/')
    dir.pop_back();
  bool inside = !dir.empty() && dir.front() != '/';
  for (size_t start = 0; inside && start <= dir.size();) {
    const size_t end = std::min(dir.find('/', start), dir.size());
    const std::string_view part(dir.data() + start, end - start);
    inside = !part.empty() && part != "." && part != "..";
    start = end + 1;
  }
  if (!inside)
    ScriptFailWith(engine, "エラー", "savedir %s はゲームフォルダの中のフォルダではありません。", dir);
  engine.persistenceSettings.saveDir = dir;
  std::error_code error;
  std::filesystem::create_directories(PlayerFolder(engine), error);
  LoadGlobalVariables(engine);
}

void CmdGlobalOn(Engine& engine) { engine.persistenceSettings.globalsEnabled = true; }

void CmdKidokuSkip(Engine& engine) { LoadReadMarks(engine); }

void CmdFileLog(Engine& engine) { engine.logs.fileLogOn = true; }

void CmdLabelLog(Engine& engine) { engine.logs.labelLogOn = true; }

// The skip rule; a game's own menu with the rule's items shows the change.
void CmdKidokuMode(Engine& engine) {
  const bool on = ReadNumberParam(engine) != 0;
  engine.readMarks.skipStopsAtUnread = on;
  if (!FindMenuCommand(engine.menuBar, kMenuKidokuOn) && !FindMenuCommand(engine.menuBar, kMenuKidokuOff))
    return;
  SetMenuCheck(engine.menuBar, kMenuKidokuOn, on);
  SetMenuCheck(engine.menuBar, kMenuKidokuOff, !on);
  AttachMenuBar(engine);
}

} // namespace

namespace {

constexpr CommandEntry kPersistDefineCommands[] = {
    {"savenumber", CommandClass::DefineOnly, "n", CmdSaveNumber},
    {"savename", CommandClass::DefineOnly, "s,s,s", CmdSaveName},
    {"globalon", CommandClass::DefineOnly, "", CmdGlobalOn},
    {"loadgosub", CommandClass::DefineOnly, "l", CmdLoadGosub},
    {"savedir", CommandClass::DefineOnly, "s", CmdSaveDir},
    {"kidokuskip", CommandClass::DefineOnly, "", CmdKidokuSkip},
    {"filelog", CommandClass::DefineOnly, "", CmdFileLog},
    {"labellog", CommandClass::DefineOnly, "", CmdLabelLog},
    {"kidokumode", CommandClass::Common, "n", CmdKidokuMode},
};

} // namespace

CommandTable PersistDefineCommands() { return kPersistDefineCommands; }
