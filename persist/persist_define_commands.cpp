// Commands of saving and of the persistent files: the define-block switches
// and `kidokumode`, which runs in both modes.
#include "core/engine.h"
#include "core/readers.h"
#include "menus/menu_bar.h"
#include "menus/menu_commands.h"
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
    {"kidokuskip", CommandClass::DefineOnly, "", CmdKidokuSkip},
    {"filelog", CommandClass::DefineOnly, "", CmdFileLog},
    {"labellog", CommandClass::DefineOnly, "", CmdLabelLog},
    {"kidokumode", CommandClass::Common, "n", CmdKidokuMode},
};

} // namespace

CommandTable PersistDefineCommands() { return kPersistDefineCommands; }
