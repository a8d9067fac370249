// The script's waits, timer, mouse and trap commands: wait, delay, the script
// timer, getmousepos, the click and timer traps, the mouse pointer and
// skipoff. Each reads its parameters first, then acts.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/readers.h"
#include "core/script.h"
#include "core/script_error.h"
#include "core/value_commands.h"
#include "core/wait_core.h"
#include "graphics/archives.h"
#include "platform/cursor_file.h"
#include "platform/file_resolver.h"
#include "platform/regular_file.h"

namespace {

inline char At(const Engine& engine) { return engine.script.buffer[engine.script.cursor]; }

void CmdWait(Engine& engine) { TimedWait(engine, ReadNumberParam(engine), false); }

void CmdDelay(Engine& engine) { TimedWait(engine, ReadNumberParam(engine), true); }

void CmdResetTimer(Engine& engine) { engine.scriptTimer.base = engine.platform.now(); }

void CmdWaitTimer(Engine& engine) {
  const int32_t ms = ReadNumberParam(engine);
  WaitUntil(engine, engine.scriptTimer.base + static_cast<uint32_t>(ms));
}

void CmdGetTimer(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "gettimerの引数は数字変数です。");
  engine.vars.numbers[index] = static_cast<int32_t>(engine.platform.now() - engine.scriptTimer.base);
}

void CmdGetMousePos(Engine& engine) {
  const int32_t xIndex = ReadNumericTarget(engine, "getmouseposの第一引数は数字変数です。");
  ExpectComma(engine);
  const int32_t yIndex = ReadNumericTarget(engine, "getmouseposの第ニ引数は数字変数です。");
  int x = 0, y = 0;
  engine.platform.cursorPosition(x, y);
  engine.vars.numbers[xIndex] = x;
  engine.vars.numbers[yIndex] = y;
}

void CmdSkipOff(Engine& engine) { engine.modes = InputModes{}; }

// The parameter of the trap commands: a label, or a word told by its first letter.
struct TrapParam {
  enum Kind { Label, Off, Stop, Resume, Bad } kind = Bad;
  StringParam label;
};

TrapParam ReadTrapParam(Engine& engine) {
  TrapParam p;
  SkipBlanks(engine);
  const char c = At(engine);
  if (c == '*' || IsQuote(c) || c == '$') {
    // A string parameter may hold a label or one of the words.
    if (c == '*') {
      p.label = ReadLabelParam(engine);
      p.kind = TrapParam::Label;
      return p;
    }
    const StringParam text = ReadStringParam(engine);
    if (text.size > 0 && text.data[0] == '*') {
      p.label.append(text.view().substr(1));
      p.kind = TrapParam::Label;
      return p;
    }
    p.label = text;
  } else {
    p.label.append(ReadNameToken(engine).view());
  }
  const char first = p.label.size > 0 ? p.label.data[0] : 0;
  p.kind = first == 'o' || first == 'O'   ? TrapParam::Off
           : first == 's' || first == 'S' ? TrapParam::Stop
           : first == 'r' || first == 'R' ? TrapParam::Resume
                                          : TrapParam::Bad;
  return p;
}

// Resume: a trap that sprang while stopped jumps now; every trap is armed again.
void ResumeTrap(Engine& engine, TrapPhase& phase, std::string& label) {
  const bool jump = phase == TrapPhase::Sprung && !label.empty();
  phase = TrapPhase::Armed;
  if (jump) {
    JumpToLabel(engine, label);
    label.clear();
  }
}

enum class Triggers { LeftOnly, AddRight, AddSkip, AddBoth };

void ClickTrapCommand(Engine& engine, Triggers triggers) {
  const TrapParam p = ReadTrapParam(engine);
  TrapState& t = engine.traps;
  switch (triggers) {
  case Triggers::LeftOnly:
    if (p.kind == TrapParam::Label) t.rightTrigger = t.skipTrigger = false;
    break;
  case Triggers::AddRight: t.rightTrigger = true; break;
  case Triggers::AddSkip: t.skipTrigger = true; break;
  case Triggers::AddBoth: t.rightTrigger = t.skipTrigger = true; break;
  }
  switch (p.kind) {
  case TrapParam::Label:
    t.clickLabel.assign(p.label.view());
    t.timerOn = false;
    t.clickPhase = TrapPhase::Armed;
    // A click made before the trap was armed must not spring it: neither a
    // release still queued nor one already handled.
    DropStaleClicks(engine);
    engine.input.leftClick = engine.input.rightClick = false;
    break;
  case TrapParam::Off: t.clickLabel.clear(); break;
  case TrapParam::Stop: t.clickPhase = TrapPhase::Stopped; break;
  case TrapParam::Resume: ResumeTrap(engine, t.clickPhase, t.clickLabel); break;
  case TrapParam::Bad:
    ScriptFail(engine, "エラー",
               "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。");
  }
  SyncTrapPlayerWait(engine);
}

void CmdTrap(Engine& engine) { ClickTrapCommand(engine, Triggers::LeftOnly); }
void CmdLrTrap(Engine& engine) { ClickTrapCommand(engine, Triggers::AddRight); }
void CmdTrap2(Engine& engine) { ClickTrapCommand(engine, Triggers::AddSkip); }
void CmdLrTrap2(Engine& engine) { ClickTrapCommand(engine, Triggers::AddBoth); }

void CmdTimerTrap(Engine& engine) {
  const TrapParam p = ReadTrapParam(engine);
  TrapState& t = engine.traps;
  switch (p.kind) {
  case TrapParam::Label: {
    ExpectComma(engine);
    const int32_t ms = ReadNumberParam(engine);
    t.timerOn = true;
    t.timerLabel.assign(p.label.view());
    t.timerPhase = TrapPhase::Armed;
    t.timerDeadline = engine.platform.now() + static_cast<uint32_t>(ms);
    break;
  }
  // The timer trap stays the active kind: click traps stay unchecked.
  case TrapParam::Off: t.timerLabel.clear(); break;
  case TrapParam::Stop: t.timerPhase = TrapPhase::Stopped; break;
  case TrapParam::Resume: ResumeTrap(engine, t.timerPhase, t.timerLabel); break;
  case TrapParam::Bad:
    ScriptFail(engine, "エラー",
               "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。");
  }
  SyncTrapPlayerWait(engine);
}

// A cursor file is a few kilobytes; a FIFO, a device or a huge file is none.
bool ReadCursorBytes(const std::string& path, std::vector<uint8_t>& bytes) {
  constexpr size_t kCursorFileLimit = size_t(16) << 20;
  return ReadRegularFile(path, kCursorFileLimit, bytes) == FileRead::Ok;
}

// The cursor file from the game folder, else extracted from the archives into
// a temporary file that is removed after reading.
bool LoadPointer(Engine& engine, std::string_view name, PointerImage& image) {
  std::vector<uint8_t> bytes;
  const std::string loose = ResolveGameFile(engine.life.gameFolder, name);
  if (!loose.empty()) {
    if (!ReadCursorBytes(loose, bytes)) return false;
  } else {
    std::string extracted(name);
    if (!ReadResource(engine, extracted)) return false;
    const bool read = ReadCursorBytes(extracted, bytes);
    std::error_code ec;
    std::filesystem::remove(extracted, ec);
    if (!read) return false;
  }
  return ReadCursorFile(bytes, image);
}

void CmdMouseCursor(Engine& engine) {
  SkipBlanks(engine);
  StringParam name;
  bool off = false;
  if (IsQuote(At(engine)) || At(engine) == '$') {
    name = ReadStringParam(engine);
    off = name.view() == "off";
  } else {
    // A bare word can only be off.
    name.append(ReadNameToken(engine).view());
    if (name.view() != "off")
      ScriptFail(engine, "エラー", "mousecursorのパラメータは、offかファイル名です。");
    off = true;
  }
  if (off) {
    engine.platform.setMousePointer(nullptr);
    engine.input.customPointer = false;
    return;
  }
  PointerImage image;
  if (!LoadPointer(engine, name.view(), image))
    ScriptFail(engine, "エラー", "カーソルファイルが見つかりません。");
  engine.platform.setMousePointer(&image);
  engine.input.customPointer = true;
}

} // namespace

namespace {

constexpr CommandEntry kWaitCommands[] = {
    {"wait", CommandClass::RunOnly, "n", CmdWait},
    {"delay", CommandClass::RunOnly, "n", CmdDelay},
    {"resettimer", CommandClass::RunOnly, "", CmdResetTimer},
    {"waittimer", CommandClass::RunOnly, "n", CmdWaitTimer},
    {"gettimer", CommandClass::RunOnly, "%", CmdGetTimer},
    {"getmousepos", CommandClass::RunOnly, "%,%", CmdGetMousePos},
    {"trap", CommandClass::RunOnly, "('off'|'stop'|'resume'|l)", CmdTrap},
    {"lr_trap", CommandClass::RunOnly, "('off'|'stop'|'resume'|l)", CmdLrTrap},
    {"trap2", CommandClass::RunOnly, "('off'|'stop'|'resume'|l)", CmdTrap2},
    {"lr_trap2", CommandClass::RunOnly, "('off'|'stop'|'resume'|l)", CmdLrTrap2},
    {"timertrap", CommandClass::RunOnly, "('off'|'stop'|'resume'|l,n)", CmdTimerTrap},
    {"mousecursor", CommandClass::Common, "('off'|s)", CmdMouseCursor},
    {"skipoff", CommandClass::RunOnly, "", CmdSkipOff},
};

} // namespace

CommandTable WaitCommands() { return kWaitCommands; }
