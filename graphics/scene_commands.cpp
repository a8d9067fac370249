// The scene commands: the background (bg), the three standing pictures (ld,
// cl, tal). Each changes its layer, marks what changed and shows it with the
// effect parameter that ends the command.
#include <algorithm>

#include "core/engine.h"
#include "core/readers.h"
#include "graphics/effect.h"
#include "graphics/picture_loader.h"
#include "graphics/scene_layers.h"
#include "platform/ascii.h"
#include "text/text_window.h"

namespace {

// The position letter of ld, cl and tal, lower-cased; a line end is not taken.
char ReadPositionLetter(Engine& engine) {
  SkipBlanks(engine);
  const char c = engine.script.buffer[engine.script.cursor];
  if (c == '\n' || c == 0) return 0;
  ++engine.script.cursor;
  return Lower(c);
}

int PositionIndex(char letter) { return letter == 'l' ? 0 : letter == 'c' ? 1 : letter == 'r' ? 2 : -1; }

void MarkPictureDirty(Engine& engine, const StandingPicture& picture) {
  const int64_t w = DisplayWidth(picture.surface), h = DisplayHeight(picture.surface);
  MarkDirty(engine, picture.x, picture.y,
            static_cast<int32_t>(std::min<int64_t>(picture.x + w + 1, INT32_MAX)),
            static_cast<int32_t>(std::min<int64_t>(picture.y + h + 1, INT32_MAX)));
}

void RemovePicture(Engine& engine, StandingPicture& picture) {
  MarkPictureDirty(engine, picture);
  FreeSurface(picture.surface);
  picture.tag.clear();
}

// The size the background is made in: the background window's when it is set.
void BackgroundSize(const Engine& engine, int32_t& width, int32_t& height) {
  const BackgroundWindow& window = engine.scene.backgroundWindow;
  width = window.isSet() ? window.width : engine.window.screenWidth;
  height = window.isSet() ? window.height : engine.window.screenHeight;
}

// A picture as background. One of another size than the screen (or than the
// background window, when one is set) is centred on black in a picture of
// that size; one that did not load leaves a black background.
void LoadBackgroundPicture(Engine& engine, std::string_view tag) {
  Surface& background = engine.screen.background;
  engine.scene.backgroundName.assign(tag);
  LoadPictureJpegRetry(engine, background, tag);
  background.mode = kModeCopy;
  int32_t width = 0, height = 0;
  BackgroundSize(engine, width, height);
  const int32_t dw = DisplayWidth(background), dh = DisplayHeight(background);
  const bool screenSized = dw == engine.window.screenWidth && dh == engine.window.screenHeight;
  if (HasPicture(background) && (screenSized || (dw == width && dh == height))) return;
  Surface centred;
  CreateSurface(centred, width, height);
  centred.mode = kModeCopy;
  if (HasPicture(background))
    CopyRect(background, background.cell * DisplayWidth(background), 0, centred, width / 2 - dw / 2,
             height / 2 - dh / 2, dw, dh);
  background = std::move(centred);
}

// A background of one colour, recorded under the name.
void FillBackground(Engine& engine, std::string_view name, uint32_t colour) {
  int32_t width = 0, height = 0;
  BackgroundSize(engine, width, height);
  Surface& background = engine.screen.background;
  CreateSurface(background, width, height);
  background.mode = kModeCopy;
  FillSurface(background, colour);
  engine.scene.backgroundName.assign(name);
}

// The scene commands read all their parameters, effect included, then act: hide the text
// window, change the layer, run the effect. A picture that fails to load is reported with the
// cursor just after its name, where the error stood when the picture was loaded as it was read.

// bg "tag" | #rrggbb | black | white, effect
void CmdBg(Engine& engine) {
  SkipBlanks(engine);
  int32_t& cursor = engine.script.cursor;
  const char first = engine.script.buffer[cursor];
  bool fill = false;
  uint32_t colour = 0;
  StringParam name;  // the picture's tag, or the colour as written
  if (IsQuote(first)) {
    name = ReadStringParam(engine);
  } else if (first == '#') {
    colour = static_cast<uint32_t>(ReadColour(engine, cursor + 1));
    name.append(std::string_view(engine.script.buffer.data() + cursor, 7));
    fill = true;
    cursor += 7;
    SkipBlanks(engine);
  } else {
    const int32_t start = cursor;
    const NameToken word = ReadNameToken(engine);
    if (word.view() == "black" || word.view() == "white") {
      name.append(word.view());
      colour = word.view() == "white" ? 0xFFFFFF : 0x000000;
      fill = true;
    } else {
      // Any other word names a string alias, as do $n and the other string forms.
      cursor = start;
      name = ReadStringParam(engine);
    }
  }
  const int32_t afterPicture = cursor;
  ExpectComma(engine);
  const EffectParams effect = ReadEffectParams(engine);
  const int32_t end = cursor;

  HideTextWindow(engine);
  cursor = afterPicture;
  if (fill)
    FillBackground(engine, name.view(), colour);
  else
    LoadBackgroundPicture(engine, name.view());
  cursor = end;
  for (StandingPicture& picture : engine.scene.standing) {
    FreeSurface(picture.surface);
    picture.tag.clear();
  }
  engine.screen.dirtyRect = DirtyRect{0, 0, engine.window.screenWidth - 1, engine.window.screenHeight - 1};
  RunEffectParams(engine, effect);
}

// ld l|c|r, "tag", effect: the picture stands on the baseline, centred on its anchor.
void CmdLd(Engine& engine) {
  const int index = PositionIndex(ReadPositionLetter(engine));
  StringParam tag;
  int32_t afterTag = engine.script.cursor;
  if (index >= 0) {
    ExpectComma(engine);
    tag = ReadStringParam(engine);
    afterTag = engine.script.cursor;
  }
  ExpectComma(engine);
  const EffectParams effect = ReadEffectParams(engine);
  const int32_t end = engine.script.cursor;

  HideTextWindow(engine);
  if (index >= 0) {
    MarkPictureDirty(engine, engine.scene.standing[static_cast<size_t>(index)]);
    engine.script.cursor = afterTag;
    LoadStandingPicture(engine, index, tag.view());
    engine.script.cursor = end;
  }
  RunEffectParams(engine, effect);
}

// cl l|c|r|a, effect
void CmdCl(Engine& engine) {
  const char letter = ReadPositionLetter(engine);
  ExpectComma(engine);
  const EffectParams effect = ReadEffectParams(engine);

  HideTextWindow(engine);
  if (letter == 'a') {
    for (StandingPicture& picture : engine.scene.standing)
      RemovePicture(engine, picture);
  } else if (const int index = PositionIndex(letter); index >= 0) {
    RemovePicture(engine, engine.scene.standing[static_cast<size_t>(index)]);
  }
  RunEffectParams(engine, effect);
}

// tal l|c|r, opacity, effect: the picture is drawn blended from then on.
void CmdTal(Engine& engine) {
  const int index = PositionIndex(ReadPositionLetter(engine));
  ExpectComma(engine);
  int32_t opacity = 0;
  if (index >= 0) {
    opacity = std::clamp(ReadNumberParam(engine), 0, 255);
    ExpectComma(engine);
  }
  const EffectParams effect = ReadEffectParams(engine);

  HideTextWindow(engine);
  if (index >= 0) {
    StandingPicture& picture = engine.scene.standing[static_cast<size_t>(index)];
    picture.surface.opacity = opacity;
    MarkPictureDirty(engine, picture);
  }
  RunEffectParams(engine, effect);
}

} // namespace

void SetBackground(Engine& engine, std::string_view name) {
  if (name == "black" || name == "white") {
    FillBackground(engine, name, name == "white" ? 0xFFFFFF : 0x000000);
    return;
  }
  if (name.size() == 7 && name[0] == '#') {
    uint32_t colour = 0;
    bool hex = true;
    for (size_t i = 1; i < 7; ++i) {
      const int digit = HexDigitValue(name[i]);
      hex = hex && digit >= 0;
      colour = colour * 16 + static_cast<uint32_t>(digit < 0 ? 0 : digit);
    }
    if (hex) {
      FillBackground(engine, name, colour);
      return;
    }
  }
  LoadBackgroundPicture(engine, name);
}

void LoadStandingPicture(Engine& engine, int index, std::string_view tag) {
  StandingPicture& picture = engine.scene.standing[static_cast<size_t>(index)];
  picture.tag.assign(tag);
  LoadPictureJpegRetry(engine, picture.surface, tag);
  const int64_t x =
      int64_t(engine.standingLayout.anchorX[static_cast<size_t>(index)]) - DisplayWidth(picture.surface) / 2;
  const int64_t y = int64_t(engine.standingLayout.baseline) - DisplayHeight(picture.surface);
  picture.x = static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
  picture.y = static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
  MarkPictureDirty(engine, picture);
}

namespace {

constexpr CommandEntry kSceneCommands[] = {
    {"bg", CommandClass::RunOnly, "('black'|'white'|c|i),e[,n[,i]]", CmdBg},
    {"ld", CommandClass::RunOnly, "p,i,e[,n[,i]]", CmdLd},
    {"cl", CommandClass::RunOnly, "p,e[,n[,i]]", CmdCl},
    {"tal", CommandClass::RunOnly, "p,n,e[,n[,i]]", CmdTal},
};

} // namespace

CommandTable SceneCommands() { return kSceneCommands; }
