// The saved state block: one walk over every saved field in file order, used
// both to take the snapshot and to read a save file back. Each field has one
// owner record; the walk only names it.
#include <algorithm>

#include "core/engine.h"
#include "core/script_error.h"
#include "persist/save_state.h"
#include "text/buttons.h"

namespace {

// A picture's tag: written from what the owner shows, read into the load's
// record, since the picture itself is reloaded afterwards.
template <size_t N, size_t M>
void StreamTag(StateStream& s, const FixedString<N>& shown, FixedString<M>& loaded) {
  if (s.writing)
    PutString(s, shown.view());
  else
    StreamString(s, loaded);
}

// A current cell: taken from the picture, applied once the picture is back.
void StreamCell(StateStream& s, const Surface& picture, int32_t& loaded) {
  if (s.writing)
    PutInt(s, picture.cell);
  else
    loaded = GetInt(s);
}

template <typename T> void StreamNarrow(StateStream& s, T& value) {
  int32_t wide = static_cast<int32_t>(value);
  StreamInt(s, wide);
  if (!s.writing) value = static_cast<T>(wide);
}

// A name held in a 256-byte field: at most 255 bytes are kept.
void StreamName(StateStream& s, std::string& name) {
  StreamString(s, name);
  if (!s.writing && name.size() > 255) name.resize(255);
}

void StreamTextWindow(Engine& engine, StateStream& s) {
  TextWindow& w = engine.textWindow;
  LookbackBuffer& lookback = engine.textDisplay.lookback;
  StreamInt(s, w.bold);
  StreamInt(s, w.shadow);
  StreamInt(s, lookback.position);
  if (!s.writing) lookback.position = std::clamp<int32_t>(lookback.position, 0, kLookbackBytes);
  StreamInt(s, engine.systemMenu.rightClickEnabled);
  StreamInt(s, w.colourR);
  StreamInt(s, w.colourB);
  StreamInt(s, w.colourG);
  ClickCursors& cursors = engine.clickCursors;
  // The default cursors are saved as empty tags, which load them both again.
  const bool defaults = cursors.cursors[0].tag.view() == DefaultClickCursorTag(0) &&
                        cursors.cursors[1].tag.view() == DefaultClickCursorTag(1);
  for (size_t i = 0; i < 2; ++i) {
    if (s.writing && defaults)
      PutString(s, "");
    else
      StreamTag(s, cursors.cursors[i].tag, engine.saves.loaded.cursorTags[i]);
  }
  EffectEntry& effect = engine.effects.window;
  StreamInt(s, effect.type);
  StreamInt(s, effect.duration);
  StreamName(s, effect.mask);
  for (int32_t* field : {&w.textX, &w.textY, &w.columns, &w.rows, &w.glyphW, &w.glyphH, &w.pitchX, &w.pitchY})
    StreamInt(s, *field);
  if (!s.writing) {
    // setwindow refuses negative counts; a file must not bring them in either.
    w.columns = std::max(w.columns, 0);
    w.rows = std::max(w.rows, 0);
  }
  StreamInt(s, w.windowColour);
  StreamInt(s, w.speed);
  for (int32_t* field : {&w.winX1, &w.winY1, &w.winX2, &w.winY2})
    StreamInt(s, *field);
  // Glyph sizes, pitches or corners no script can set: the file is damaged,
  // and nothing is drawn or allocated for them.
  if (!s.writing && !TextGeometryWithinLimits(w)) ScriptFail(engine, "エラー", "セーブデータが壊れています。");
  StreamTag(s, w.windowPicture.tag, engine.saves.loaded.windowPictureTag);
  for (size_t i = 0; i < 2; ++i)
    StreamNarrow(s, cursors.relative[i]);
  for (size_t i = 0; i < 2; ++i)
    StreamInt(s, cursors.offsetX[i]);
  for (size_t i = 0; i < 2; ++i)
    StreamInt(s, cursors.offsetY[i]);
}

void StreamScene(Engine& engine, StateStream& s) {
  Scene& scene = engine.scene;
  StreamName(s, scene.backgroundName);
  for (StandingPicture& p : scene.standing)
    StreamString(s, p.tag);
  for (StandingPicture& p : scene.standing)
    StreamInt(s, p.x);
  for (StandingPicture& p : scene.standing)
    StreamInt(s, p.y);
  for (size_t i = 0; i < 3; ++i)
    StreamCell(s, scene.standing[i].surface, engine.saves.loaded.standingCells[i]);
  for (size_t i = 0; i < kSpriteCount; ++i) {
    SpriteSlot& sprite = scene.sprites[i];
    StreamString(s, sprite.tag);
    StreamInt(s, sprite.x);
    StreamInt(s, sprite.y);
    StreamInt(s, sprite.visible);
    StreamCell(s, sprite.surface, engine.saves.loaded.spriteCells[i]);
  }
}

void StreamLocalsAndStack(Engine& engine, StateStream& s) {
  Variables& vars = engine.vars;
  for (int n = 0; n < kLocalVariableCount; ++n) {
    StreamInt(s, vars.numbers[size_t(n)]);
    StreamString(s, vars.strings[size_t(n)]);
  }
  CallStack& stack = engine.callStack;
  int32_t depth = stack.depth;
  StreamInt(s, depth);
  // A depth the stack cannot hold would have the next return read past it.
  if (depth < 0 || depth > kCallStackSize) ScriptFail(engine, "エラー", "セーブデータが壊れています。");
  stack.depth = depth;
  for (int i = 0; i < depth; ++i)
    StreamInt(s, stack.entries[size_t(i)]);
}

void StreamFiltersAndMusic(Engine& engine, StateStream& s) {
  Scene& scene = engine.scene;
  StreamFlag(s, scene.monochrome);
  StreamNarrow(s, scene.monochromeBlue);
  StreamNarrow(s, scene.monochromeGreen);
  StreamNarrow(s, scene.monochromeRed);
  StreamInt(s, scene.negative);
  MusicState& music = engine.music;
  StreamName(s, music.midiName);
  StreamName(s, music.waveName);
  StreamInt(s, music.cdTrack);
  StreamFlag(s, music.midiRepeat);
  StreamFlag(s, music.waveRepeat);
  StreamFlag(s, music.cdRepeat);
  StreamFlag(s, music.streamedRepeat);
  // Streamed music is kept only when mp3save, bgmsave, mp3loop or bgm started it.
  bool& streamedSaved = engine.sound.streamedPlayer.saved;
  StreamFlag(s, streamedSaved);
  if (s.writing) {
    PutString(s, streamedSaved ? std::string_view(music.streamedName) : std::string_view());
  } else {
    const std::string_view name = GetString(s);
    if (streamedSaved) music.streamedName.assign(name.substr(0, 255));
  }
}

void StreamBarsAndNumbers(Engine& engine, StateStream& s) {
  BarsAndNumbers& layer = engine.barsAndNumbers;
  for (Bar& bar : layer.bars) {
    for (int32_t* field : {&bar.value, &bar.x, &bar.y, &bar.width, &bar.height, &bar.maximum})
      StreamInt(s, *field);
    StreamNarrow(s, bar.colour);
  }
  for (PrintedNumber& number : layer.numbers) {
    for (int32_t* field : {&number.value, &number.x, &number.y, &number.width, &number.height})
      StreamInt(s, *field);
    StreamNarrow(s, number.colour);
    if (!s.writing) number.rendered = false; // its cells are drawn anew for what was read
  }
}

} // namespace

void SerializeState(Engine& engine, StateStream& s) {
  int32_t format = 1;
  StreamInt(s, format);
  StreamTextWindow(engine, s);
  StreamScene(engine, s);
  StreamLocalsAndStack(engine, s);
  StreamFiltersAndMusic(engine, s);
  StreamInt(s, engine.textWindow.eraseOnEffect);
  StreamInt(s, engine.textWindow.textMode);
  // Files whose first word is not 1 have no bars and numbers.
  if (format == 1) StreamBarsAndNumbers(engine, s);
  StreamInt(s, engine.textSettings.menuSpeed);
  // The menu offers three speeds; a file holds one of them.
  if (!s.writing) engine.textSettings.menuSpeed = std::clamp(engine.textSettings.menuSpeed, 0, 2);
  StreamFlag(s, engine.scene.allSpritesHidden);
  StreamFlag(s, engine.textDisplay.lookback.recording);
  // The button sheet's tag; a load reads it aside and loads the sheet again.
  FixedString<255>& buttonTag = engine.saves.loaded.buttonPictureTag;
  if (s.writing) buttonTag.assign(engine.buttons.sheet.tag.view());
  StreamString(s, buttonTag);
  for (ArrayRecord& array : engine.vars.arrays)
    for (int32_t& element : array.elements)
      StreamInt(s, element);
}
