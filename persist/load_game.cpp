// Loading a slot: the game is silenced, the saved state is read back into its
// owners, the script resumes at the saved page, and the pictures and music
// the state names are loaded again before the screen is shown at once.
#include <algorithm>
#include <filesystem>

#include "core/engine.h"
#include "core/script_error.h"
#include "graphics/compose.h"
#include "graphics/effect.h"
#include "graphics/picture_loader.h"
#include "graphics/scene_layers.h"
#include "persist/rollback.h"
#include "persist/save_state.h"
#include "text/buttons.h"
#include "platform/file_resolver.h"
#include "sound/media.h"
#include "sound/midi_player.h"
#include "sound/sound_system.h"
#include "sound/streamed_music.h"
#include "persist/player_folder.h"

namespace {

// No save file is larger than the arrays, the strings and the stack it holds;
// this only bounds what a damaged or foreign file can make the engine read.
constexpr size_t kMaxSaveFileBytes = size_t(1) << 30;

void SilenceGame(Engine& engine) {
  MusicState& music = engine.music;
  const int32_t cdFade = music.cdFadeTime, streamedFade = music.mp3FadeTime;
  music.cdFadeTime = 0;
  music.mp3FadeTime = 0;
  music.cdRepeat = music.midiRepeat = music.waveRepeat = music.streamedRepeat = false;
  StopCdMusic(engine);
  StopMidi(engine);
  StopStreamed(engine);
  StopVideo(engine);
  StopWave(engine);
  // Looping sound channels are stopped and released; sounds playing once go on.
  for (int channel = 0; channel < kChannelCount; ++channel)
    if (engine.sound.channelTable.channels[size_t(channel)].loop) StopChannel(engine, channel);
  music.cdFadeTime = cdFade;
  music.mp3FadeTime = streamedFade;
}

void ReadLookbackText(Engine& engine, StateStream& s) {
  LookbackBuffer& lookback = engine.textDisplay.lookback;
  const std::string_view text = GetString(s);
  const size_t kept = std::min(text.size(), size_t(kLookbackBytes));
  std::copy_n(reinterpret_cast<const uint8_t*>(text.data()), kept, lookback.bytes.begin());
}

void MoveToSavePoint(Engine& engine, StateStream& s) {
  SavePoint point;
  point.line = GetInt(s);
  point.statement = GetInt(s);
  const std::string_view script(engine.script.buffer.data(), size_t(engine.script.length));
  const int32_t offset = FindSavePoint(script, point);
  if (offset < 0) ScriptFail(engine, "エラー", "セーブデータが壊れています。");
  engine.script.cursor = offset;
}

// A cell the picture does not have would be drawn from beyond its pixels.
void SetCell(Surface& picture, int32_t cell) {
  picture.cell = std::clamp(cell, 0, std::max(picture.cellCount - 1, 0));
}

void ReloadClickCursors(Engine& engine) {
  ClickCursors& c = engine.clickCursors;
  const auto& tags = engine.saves.loaded.cursorTags;
  if (tags[0].size == 0) {
    const auto offsetX = c.offsetX, offsetY = c.offsetY;
    const auto relative = c.relative;
    LoadClickCursors(engine);
    c.offsetX = offsetX;
    c.offsetY = offsetY;
    c.relative = relative;
    return;
  }
  const OptionalPictures optional(engine);
  for (int i = 0; i < 2; ++i)
    SetClickCursor(engine, i, tags[size_t(i)].view(), c.offsetX[size_t(i)], c.offsetY[size_t(i)],
                   c.relative[size_t(i)]);
}

void ReloadPictures(Engine& engine) {
  LoadedPictures& loaded = engine.saves.loaded;
  ReloadClickCursors(engine);
  TextWindow& w = engine.textWindow;
  w.curCol = 0;
  w.curHalf = 0;
  w.curRow = 0;
  if (loaded.windowPictureTag.size > 0 && w.windowColour == -1)
    LoadPictureJpegRetry(engine, w.windowPicture, loaded.windowPictureTag.view());
  ClearTextLayer(engine);
  // A file cut short names no background: it is black, and stays unnamed.
  const std::string background = engine.scene.backgroundName;
  SetBackground(engine, background.empty() ? "black" : background);
  engine.scene.backgroundName = background;
  for (size_t i = 0; i < 3; ++i) {
    StandingPicture& picture = engine.scene.standing[i];
    if (picture.tag.size > 0) LoadPictureJpegRetry(engine, picture.surface, picture.tag.view());
    SetCell(picture.surface, loaded.standingCells[i]);
  }
  for (size_t i = 0; i < kSpriteCount; ++i) {
    SpriteSlot& sprite = engine.scene.sprites[i];
    if (sprite.tag.size > 0) LoadPictureJpegRetry(engine, sprite.surface, sprite.tag.view());
    SetCell(sprite.surface, loaded.spriteCells[i]);
  }
  if (loaded.buttonPictureTag.size > 0) {
    FreeSurface(engine.buttons.sheet);
    LoadPictureJpegRetry(engine, engine.buttons.sheet, loaded.buttonPictureTag.view());
  }
  RescheduleAnimation(engine);
  w.shown = 0;
  w.inComposition = 0;
}

// The music a save holds starts again: the CD track, the MIDI music (a
// one-shot piece once more), a looping wave, and streamed music that belongs
// in saves. Copies, since each player records its own name as it starts.
void RestartMusic(Engine& engine) {
  const MusicState music = engine.music;
  const bool streamedSaved = engine.sound.streamedPlayer.saved;
  if (music.cdTrack != -1) PlayCdMusic(engine, music.cdTrack, music.cdRepeat);
  if (!music.midiName.empty()) PlayMidi(engine, music.midiName, music.midiRepeat);
  if (!music.waveName.empty() && music.waveRepeat) PlayWave(engine, music.waveName, true);
  if (streamedSaved && !music.streamedName.empty()) {
    PlayStreamed(engine, music.streamedName, music.streamedRepeat);
    engine.sound.streamedPlayer.saved = true;
  }
}

// `loadgosub`: the loaded game goes on after the label's subroutine, as if
// the statement at its save point had called it.
void CallLoadGosub(Engine& engine) {
  const std::string& label = engine.saveMenuSettings.loadGosubLabel;
  CallStack& stack = engine.callStack;
  if (label.empty()) return;
  if (stack.depth > kCallStackSize - 1)
    ScriptFail(engine, "スタックエラー", "loadgosubのせいでスタックが溢れました。");
  const int32_t back = engine.script.cursor;
  JumpToLabel(engine, label);
  stack.entries[size_t(stack.depth++)] = back;
}

} // namespace

void BeginStateRestore(Engine& engine) { SilenceGame(engine); }

void FinishStateRestore(Engine& engine) {
  ReloadPictures(engine);
  RestartMusic(engine);
  Compose(engine, nullptr);
  RunEffect(engine, 1, 0, "", nullptr);
  TakeSnapshotNow(engine);
}

void LoadGame(Engine& engine, int32_t slot) {
  engine.saves.trailerWritten = false;
  const std::string path = ResolveGameFile(PlayerFolder(engine), SaveFileName(slot));
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return;
  BeginStateRestore(engine);
  std::string bytes;
  if (!ReadFileHead(path, kMaxSaveFileBytes, bytes)) return;
  ByteReader file{bytes};
  StateStream s = ReadingStream(file);
  ClearLookback(engine);
  SerializeState(engine, s);
  ReadLookbackText(engine, s);
  MoveToSavePoint(engine, s);
  FinishStateRestore(engine);
  // The pages before a load are another game's: no step back crosses it.
  ClearRollback(engine);
  CallLoadGosub(engine);
}
