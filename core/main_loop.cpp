// The engine's skeleton: process start, the two loops, game reset, shutdown.
#include "core/main_loop.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "core/control_flow.h"
#include "core/engine.h"
#include "core/script_error.h"
#include "core/start_checks.h"
#include "persist/persistence.h"
#include "platform/encoding.h"
#include "platform/file_resolver.h"
#include "platform/process.h"
#include "platform/settings_text.h"
#include "platform/stale_temporaries.h"

namespace {

// Carries a run from the instance lock to the destroyed window. RunEngine prepares folders and
// window, then EngineBody repeats PrepareRun, which loads the script and runs its define block,
// and RunGameLoop, which alternates GameReset with run-mode interpretation. The parts communicate
// through flags: restartFlag sends control back to the outer loop, and window.destroyed ends both
// loops. A ScriptError raised under EngineBody unwinds to RunEngine, which reports it and shuts
// down through DestroyMainWindow.
void ReadConfigFile(Engine& engine) {
  std::string path = ResolveGameFile(engine.life.gameFolder, "config.txt");
  std::string text;
  // A settings file of the game: a FIFO, a device or a huge file is none.
  if (path.empty() || !ReadWholeFile(path, text)) return;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 255) line.resize(255);
    // Compares the first nine characters, case included, so "cdfadeoff=1" counts and a line with a
    // leading blank does not.
    if (line.compare(0, 9, "cdfadeoff") == 0) engine.life.cdFadeOff = true;
  }
}

// Step 1 of every pass of the outer loop: what a full restart clears.
void ResetForRestart(Engine& engine) {
  // Has to be zero before the define run, because InterpreterStep returns false at once while it
  // is set.
  engine.life.restartFlag = 0;
  engine.script.labels.clear();
  engine.script.labelIndex.clear();
  ClearArrays(engine.vars);
  engine.music.cdTrack = -1;
  engine.random.seed(engine.platform.tickCount());
  ClearIntLimits(engine.vars);
  ResetControlFlow(engine);
  StopAllMedia(engine);
}

}  // namespace

void StopAllMedia(Engine& engine) {
  MusicState& music = engine.music;
  music.cdRepeat = music.midiRepeat = music.waveRepeat = music.streamedRepeat = false;
  StopCdMusic(engine);
  StopMidi(engine);
  StopWave(engine);
  for (int channel = 0; channel < 50; ++channel) StopChannel(engine, channel);
  StopStreamed(engine);
  StopVideo(engine);
}

void GameReset(Engine& engine) {
  // The fade times are zero while StopAllMedia runs, so the reset does not wait on a fade, and are
  // then put back so that the script's settings outlive it.
  const int32_t cdFade = engine.music.cdFadeTime, mp3Fade = engine.music.mp3FadeTime;
  engine.music.cdFadeTime = engine.music.mp3FadeTime = 0;
  StopAllMedia(engine);
  engine.music.cdFadeTime = cdFade;
  engine.music.mp3FadeTime = mp3Fade;

  ResetTextDefaults(engine);
  ResetWaitDefaults(engine);
  ResetSaveDefaults(engine);
  engine.fonts.currentFont = engine.fonts.userFont;

  LoadClickCursors(engine);

  ResetSceneDefaults(engine);
  ClearScreenSurfaces(engine);
  PresentWholeDisplay(engine);

  ClearLocalVariables(engine.vars);
  // Moves the cursor, so the next statement run is the one after the start label. The labels must
  // have been scanned by now; a script without this label ends in a ScriptError.
  JumpToLabel(engine, "start");
  ClearCallStack(engine);
  engine.scene.monochrome = false;
  engine.scene.negative = 0;
}

// The order matters: ScanLabels reads the text that LoadScript brings in, and the define run jumps
// through the label table that ScanLabels builds. If the define block sets restartFlag to 1, the
// result is still true and RunGameLoop then ends without a pass.
bool PrepareRun(Engine& engine) {
  ResetForRestart(engine);
  LoadScript(engine);
  CreateScreenSurfaces(engine);
  ClearLocalVariables(engine.vars);
  LoadGlobalVariables(engine);
  CreateLayerSurfaces(engine);
  ResetRestartDefaults(engine);
  SetUpMenuBarForRun(engine);
  ResetArchiveSettings(engine);
  // The readers resolve bare names through these maps, so an alias kept from the previous pass
  // would still be accepted in this one.
  engine.vars.numberAliases.clear();
  engine.vars.stringAliases.clear();
  ScanLabels(engine);
  WarnDefineBlockWithoutGame(engine);
  RunInterpreter(engine, RunMode::Define);
  if (engine.window.destroyed) return false;
  ChooseLookbackButtons(engine.lookbackSettings);
  LoadLookbackButtons(engine);
  LoadPersistentData(engine);
  return true;
}

void RunGameLoop(Engine& engine) {
  while (engine.life.restartFlag != 1 && !engine.window.destroyed) {
    // RunInterpreter jumps to a label in define mode only. In run mode it goes on from the cursor,
    // which this call has put at the start label.
    GameReset(engine);
    TimedWait(engine, 5);
    RunInterpreter(engine, RunMode::Run);
  }
}

void EngineBody(Engine& engine) {
  ReadConfigFile(engine);
  engine.life.debugMode = !ResolveGameFile(engine.life.gameFolder, "debug.314").empty();
  while (!engine.window.destroyed) {
    if (!PrepareRun(engine)) break;
    // The window stays hidden until the first define run is over; later passes find it shown
    // already.
    if (!engine.window.shown) {
      engine.platform.showWindow();
      engine.window.shown = true;
    }
    PresentWholeDisplay(engine);
    TimedWait(engine, 500);
    engine.window.timerRunning = true;
    engine.window.timerLast = engine.platform.now();
    RunGameLoop(engine);
    // Assigning an empty vector gives up the old script's memory, which clear() would keep.
    // Pointers into the buffer must not be held across this line.
    engine.script.buffer = std::vector<char>();
  }
}

void DestroyMainWindow(Engine& engine, EndReason reason) {
  if (engine.window.destroyed) return;
  // Set before EngineShutdown, so that a second call made during the shutdown returns at the check
  // above and the first reason stands.
  engine.window.destroyed = true;
  engine.window.endReason = reason;
  EngineShutdown(engine);
}

void EngineShutdown(Engine& engine) {
  ReleaseSoundDevices(engine);
  FlushPersistentData(engine);
  // Not put back afterwards as in GameReset, since the run is over.
  engine.music.cdFadeTime = engine.music.mp3FadeTime = 0;
  StopAllMedia(engine);
  CloseCd(engine);
  RestoreCdVolumeAtExit(engine);
  RemoveFolderIfEmpty(engine.life.tempFolder);
  WriteFinalReadMarks(engine);
  ClosePostSocket(engine.window.postSocket);
  engine.window.timerRunning = false;
  if (engine.window.created) engine.platform.destroyWindow();
}

EndReason RunEngine(Engine& engine) {
  // The lock is taken first because steps below delete leftover files that a running instance
  // could still be using. On refusal no window or folder has been made yet, so this path returns
  // without EngineShutdown.
  if (!AcquireNamedLock(engine.life.instanceLock, engine.life.instanceScope.lockName)) {
    // The second line names the game that is already running.
    std::string text = Utf8ToCp932("同時に二つ実行しないでください");
    if (!engine.life.instanceScope.folder.empty()) text += "\n" + Utf8ToCp932(engine.life.instanceScope.folder);
    engine.platform.messageBox(Utf8ToCp932("起動エラー"), text, BoxButtons::Ok, BoxIcon::Error);
    return EndReason::AlreadyRunning;
  }
  // Seeded from the machine's tick count, as at every restart: the engine clock
  // counts from the program's start and would give every play the same draws.
  engine.random.seed(engine.platform.tickCount());
  if (engine.life.gameFolder.empty()) engine.life.gameFolder = "./";
  engine.life.tempFolder = CreateTemporaryFolder(engine.life.instanceScope.tempFolderName);
  // What a killed run of this game left: the lock says no run writes them now.
  EmptyTemporaryFolder(engine.life.tempFolder);
  RemoveStaleTemporaries(engine.life.gameFolder);
  // And what killed runs of other games left in the runtime folder.
  SweepDeadRuns();
  engine.music.cdTrack = -1;
  engine.platform.createWindow(engine.window.screenWidth, engine.window.screenHeight);
  // From here on EngineShutdown also destroys the platform window.
  engine.window.created = true;
  try {
    EngineBody(engine);
  } catch (const ScriptError& error) {
    std::fprintf(stderr, "orvn: %s\n", error.english.c_str());
    std::fflush(stderr);
    engine.platform.messageBox(error.caption, error.message, BoxButtons::Ok, BoxIcon::Error);
    engine.music.cdFadeTime = engine.music.mp3FadeTime = 0;
    // If the window was already destroyed when the error came, DestroyMainWindow returns at once,
    // and this call is what stops any sound still playing.
    StopAllMedia(engine);
    DestroyMainWindow(engine, EndReason::Error);
  }
  return engine.window.endReason;
}
