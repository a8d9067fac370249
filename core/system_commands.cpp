// The commands that reach outside the engine: the registry and profile files,
// opening documents, starting programs, creating and removing files, message
// boxes and the window caption.
#include <filesystem>
#include <string>

#include "core/engine.h"
#include "core/main_loop.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "core/wait_core.h"
#include "menus/window_procedure.h"
#include "platform/atomic_file.h"
#include "platform/confined_write.h"
#include "platform/encoding.h"
#include "platform/file_resolver.h"
#include "platform/process_launch.h"
#include "platform/profile_file.h"
#include "platform/registry_file.h"
#include "platform/settings_text.h"

namespace fs = std::filesystem;

namespace {

inline char At(const Engine& engine) { return engine.script.buffer[engine.script.cursor]; }

// What a string variable can receive from outside: a string parameter's worth.
constexpr size_t kMaxValueBytes = 255;

int32_t ReadStringTarget(Engine& engine, const char* messageUtf8) {
  SkipBlanks(engine);
  if (At(engine) != '$') ScriptFail(engine, "構文エラー", messageUtf8);
  ++engine.script.cursor;
  return CheckVariableIndex(engine, ReadNumberParam(engine));
}

StringParam ReadStringAfterComma(Engine& engine) {
  ExpectComma(engine);
  return ReadStringParam(engine);
}

void CmdGetReg(Engine& engine) {
  const int32_t index = ReadStringTarget(engine, "getregの第一引数は文字変数です。");
  StringParam key = ReadStringAfterComma(engine);
  StringParam name = ReadStringAfterComma(engine);
  std::string value;
  ReadRegistryValue(key.view(), name.view(), value);
  engine.vars.strings[index] = CutAtCharacter(value, kMaxValueBytes);
}

void CmdGetIni(Engine& engine) {
  const int32_t index = ReadStringTarget(engine, "getiniの第一引数は文字変数です。");
  StringParam file = ReadStringAfterComma(engine);
  StringParam section = ReadStringAfterComma(engine);
  StringParam key = ReadStringAfterComma(engine);
  // Profile files are looked for in the game folder.
  std::string value;
  ReadProfileString(ResolveGameFile(engine.life.gameFolder, file.view()), section.view(), key.view(), value);
  engine.vars.strings[index] = CutAtCharacter(value, kMaxValueBytes);
}

std::string AbsoluteGameFolder(const Engine& engine) {
  std::error_code ec;
  fs::path folder = fs::absolute(engine.life.gameFolder.empty() ? "." : engine.life.gameFolder, ec);
  return folder.lexically_normal().string();
}

// "http://...", "mailto:..." and the like: a scheme of two or more characters
// (a single letter before ':' is a drive).
bool IsUrl(std::string_view name) {
  size_t at = 0;
  while (at < name.size() && ((name[at] >= 'a' && name[at] <= 'z') || (name[at] >= 'A' && name[at] <= 'Z') ||
                              (at > 0 && ((name[at] >= '0' && name[at] <= '9') || name[at] == '+' ||
                                          name[at] == '-' || name[at] == '.'))))
    ++at;
  return at >= 2 && at < name.size() && name[at] == ':';
}

void CmdShell(Engine& engine) {
  StringParam name = ReadStringParam(engine);
  if (name.size == 0) return;
  std::string target;
  if (IsUrl(name.view())) {
    target = Cp932ToUtf8(name.view());
  } else {
    // A file of the game: an absolute path, so that no name reads as an option.
    std::string found = ResolveGameFile(engine.life.gameFolder, name.view());
    if (found.empty()) found = GameFileForWriting(engine.life.gameFolder, name.view());
    std::error_code ec;
    target = fs::absolute(found, ec).lexically_normal().string();
  }
  OpenWithDesktop(target, AbsoluteGameFolder(engine));
}

// Waits, handling at most one message a pass, until the window procedure has
// seen a continue (1034) or end (1044) message. Only messages arriving during
// the wait count.
void WaitForProgramSignal(Engine& engine) {
  MainWindow& window = engine.window;
  window.lastMessage = 0;
  bool handled = false;
  RunWait(
      engine, WaitStyle{WaitIntake::Yielding, false, false, true}, [&] { return handled = false; },
      [&](const Message* m) {
        if (m) {
          handled = true;
          return false;
        }
        if (window.lastMessage == kUserMessageContinue) return true;
        if (window.lastMessage != kUserMessageEnd) return false;
        DestroyMainWindow(engine, EndReason::End);
        return true;
      },
      [&](uint32_t& sleep) {
        // The program runs in real time whatever the engine's clock: with nothing
        // to handle, wait for its post before the pass's sleep.
        if (!handled && engine.messages.empty()) WaitForPost(window.postSocket, 10);
        sleep = 10;
        return false;
      });
}

void CmdWinExec(Engine& engine) {
  StringParam command = ReadStringParam(engine);
  ExpectComma(engine);
  const int32_t wait = ReadNumberParam(engine);
  StopCdMusic(engine);
  CloseCd(engine);
  StopWave(engine);
  PostSocket& socket = engine.window.postSocket;
  if (!socket.open()) OpenPostSocket(socket);
  EnvironmentOverrides env;
  if (socket.open()) env.emplace_back("ORVN_WINDOW", socket.path);
  const bool started = LaunchShellCommand(Cp932ToUtf8(command.view()), AbsoluteGameFolder(engine), env);
  // A program that could not be started, or could not be given the window's
  // address, will never signal: the script goes on.
  if (wait != 0 && started && socket.open()) WaitForProgramSignal(engine);
}

// A name that leads out of the game folder, by its spelling or through a
// link, creates or removes nothing.
void CmdFileCreate(Engine& engine) {
  StringParam name = ReadStringParam(engine);
  const std::string path = ConfinedGameFileForWriting(engine.life.gameFolder, name.view());
  std::error_code ec;
  if (path.empty() || fs::is_directory(fs::symlink_status(path, ec))) return;
  WriteFileAtomically(path, "", kConfinedWrite);
}

void CmdFileRemove(Engine& engine) {
  StringParam name = ReadStringParam(engine);
  RemoveConfinedGameFile(engine.life.gameFolder, name.view());
}

void CmdMesBox(Engine& engine) {
  StringParam text = ReadStringParam(engine);
  ExpectComma(engine);
  StringParam caption = ReadStringParam(engine);
  engine.window.timerRunning = false;
  engine.platform.messageBox(caption.view(), text.view(), BoxButtons::Ok, BoxIcon::None);
  engine.window.timerRunning = true;
  engine.window.timerLast = engine.platform.now();
}

void CmdCaption(Engine& engine) {
  StringParam text = ReadStringParam(engine);
  engine.platform.setTitle(text.view());
}

} // namespace

namespace {

constexpr CommandEntry kSystemCommands[] = {
    {"getreg", CommandClass::Common, "$,s,s", CmdGetReg},
    {"getini", CommandClass::Common, "$,s,s,s", CmdGetIni},
    {"shell", CommandClass::Common, "s", CmdShell},
    {"winexec", CommandClass::Common, "s,n", CmdWinExec},
    {"filecreate", CommandClass::Common, "s", CmdFileCreate},
    {"fileremove", CommandClass::Common, "s", CmdFileRemove},
    {"mesbox", CommandClass::Common, "s,s", CmdMesBox},
    {"caption", CommandClass::Common, "s", CmdCaption},
};

} // namespace

CommandTable SystemCommands() { return kSystemCommands; }
