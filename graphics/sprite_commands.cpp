// The sprite commands and the wait for a sprite's animation. Each handler
// reads its parameters first, then acts; changes are only marked dirty and
// shown by the next flush.
#include <algorithm>
#include <cstdlib>
#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "core/wait_core.h"
#include "graphics/animation.h"
#include "graphics/picture_loader.h"
#include "graphics/sprites.h"
#include "text/text_window.h"

namespace {

// Steps over blanks; true when a ',' follows, which is then stepped over too.
bool OptionalComma(Engine& engine) {
  SkipBlanks(engine);
  if (engine.script.buffer[engine.script.cursor] != ',') return false;
  ++engine.script.cursor;
  return true;
}

int32_t ClampOpacity(int64_t opacity) { return static_cast<int32_t>(std::clamp<int64_t>(opacity, 0, 255)); }

// Positions wrap at 32 bits, as any 32-bit store of the sum would.
int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The sprite that vsp, msp and amsp act on; one never loaded is a script error.
SpriteSlot& DefinedSprite(Engine& engine, int32_t n) {
  SpriteSlot* sprite = FindSprite(engine, n);
  if (sprite == nullptr || sprite->tag.size == 0)
    ScriptFailWith(engine, "エラー", "定義されていないスプライト%sを使おうとしました。", std::to_string(n));
  return *sprite;
}

// lsp / lsph n, tag, x, y[, opacity]: loads sprite n, shown or hidden. The
// same tag as loaded keeps the picture and its opacity and restarts at cell 0.
// A number outside the table loads nothing.
void LoadSprite(Engine& engine, bool show) {
  const int32_t n = ReadNumberParam(engine);
  ExpectComma(engine);
  const StringParam tag = ReadStringParam(engine);
  ExpectComma(engine);
  const int32_t x = ReadNumberParam(engine);
  ExpectComma(engine);
  const int32_t y = ReadNumberParam(engine);
  const bool hasOpacity = OptionalComma(engine);
  const int32_t opacity = hasOpacity ? ReadNumberParam(engine) : 0;
  HideTextWindow(engine);
  SpriteSlot* sprite = FindSprite(engine, n);
  if (sprite == nullptr) return;
  if (sprite->tag.size > 0 && sprite->visible) MarkSpriteArea(engine, *sprite);
  sprite->tag.assign(tag.view());
  LoadPictureJpegRetry(engine, sprite->surface, tag.view());
  sprite->x = x;
  sprite->y = y;
  if (show) MarkSpriteArea(engine, *sprite);
  sprite->visible = show ? 1 : 0;
  // Stored as given: drawing clamps it.
  if (hasOpacity) sprite->surface.opacity = opacity;
  RescheduleAnimation(engine);
}

void CmdLsp(Engine& engine) { LoadSprite(engine, true); }
void CmdLsph(Engine& engine) { LoadSprite(engine, false); }

void ClearSprite(Engine& engine, SpriteSlot& sprite) {
  sprite.tag.clear();
  if (sprite.visible) MarkSpriteArea(engine, sprite);
  ClearSurface(sprite.surface);
}

// csp n: clears sprite n, or every sprite for -1. Undefined sprites are left alone.
void CmdCsp(Engine& engine) {
  const int32_t n = ReadNumberParam(engine);
  HideTextWindow(engine);
  if (n == -1) {
    for (SpriteSlot& sprite : engine.scene.sprites)
      if (sprite.tag.size > 0) ClearSprite(engine, sprite);
#ifdef __GLIBC__
    // Many freed pictures at once: the heap gives the memory back to the system.
    malloc_trim(0);
#endif
    return;
  }
  SpriteSlot* sprite = FindSprite(engine, n);
  if (sprite != nullptr && sprite->tag.size > 0) ClearSprite(engine, *sprite);
}

// vsp n, flag: shows (non-zero) or hides (0) sprite n.
void CmdVsp(Engine& engine) {
  const int32_t n = ReadNumberParam(engine);
  ExpectComma(engine);
  const int32_t flag = ReadNumberParam(engine);
  HideTextWindow(engine);
  SpriteSlot& sprite = DefinedSprite(engine, n);
  if (sprite.visible == flag) return;
  sprite.visible = flag;
  MarkSpriteArea(engine, sprite);
}

// cell n, c: selects cell c of sprite n. The cell is not checked against the
// picture: a cell outside it draws nothing until the animation brings it back.
void CmdCell(Engine& engine) {
  const int32_t n = ReadNumberParam(engine);
  ExpectComma(engine);
  const int32_t c = ReadNumberParam(engine);
  SpriteSlot* sprite = FindSprite(engine, n);
  if (sprite == nullptr) return;
  sprite->surface.cell = c;
  sprite->surface.stepTime = engine.platform.now();
  RescheduleAnimation(engine);
  if (sprite->visible) MarkSpriteArea(engine, *sprite);
}

struct MoveParams {
  int32_t n = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool hasOpacity = false;
  int32_t opacity = 0;
};

MoveParams ReadMoveParams(Engine& engine) {
  MoveParams p;
  p.n = ReadNumberParam(engine);
  ExpectComma(engine);
  p.x = ReadNumberParam(engine);
  ExpectComma(engine);
  p.y = ReadNumberParam(engine);
  if (OptionalComma(engine)) {
    p.hasOpacity = true;
    p.opacity = ReadNumberParam(engine);
  }
  return p;
}

void MoveSprite(Engine& engine, SpriteSlot& sprite, int32_t x, int32_t y) {
  if (sprite.visible) MarkSpriteArea(engine, sprite);
  sprite.x = x;
  sprite.y = y;
  if (sprite.visible) MarkSpriteArea(engine, sprite);
}

// msp n, dx, dy[, dopacity]: moves by an offset; an opacity of -1 (none) counts as 255.
void CmdMsp(Engine& engine) {
  const MoveParams p = ReadMoveParams(engine);
  HideTextWindow(engine);
  SpriteSlot& sprite = DefinedSprite(engine, p.n);
  MoveSprite(engine, sprite, WrappingAdd(sprite.x, p.x), WrappingAdd(sprite.y, p.y));
  if (p.hasOpacity) {
    const int64_t from = sprite.surface.opacity == -1 ? 255 : sprite.surface.opacity;
    sprite.surface.opacity = ClampOpacity(from + p.opacity);
  }
}

// amsp n, x, y[, opacity]: moves to a position.
void CmdAmsp(Engine& engine) {
  const MoveParams p = ReadMoveParams(engine);
  HideTextWindow(engine);
  SpriteSlot& sprite = DefinedSprite(engine, p.n);
  MoveSprite(engine, sprite, p.x, p.y);
  if (p.hasOpacity) sprite.surface.opacity = ClampOpacity(p.opacity);
}

// spstr "C3P4,2...": shows and hides sprites by a specification.
void CmdSpstr(Engine& engine) {
  const StringParam list = ReadStringParam(engine);
  ApplySpriteSpec(engine, list.view());
}

void SetAllHidden(Engine& engine, bool hidden) {
  engine.scene.allSpritesHidden = hidden;
  MarkDirty(engine, 0, 0, engine.window.screenWidth - 1, engine.window.screenHeight - 1);
}

void CmdAllSpHide(Engine& engine) { SetAllHidden(engine, true); }
void CmdAllSpResume(Engine& engine) { SetAllHidden(engine, false); }

void CmdSpwait(Engine& engine) { SpriteWait(engine, ReadNumberParam(engine)); }

// How long a picture shows its current cell: the step interval, or the cell's own duration.
uint32_t HoldTime(const Surface& s) {
  if (s.stepInterval != kPerCellSteps) return static_cast<uint32_t>(std::max(s.stepInterval, 0));
  if (s.cell < 0 || static_cast<size_t>(s.cell) >= s.cellDurations.size()) return 0;
  return static_cast<uint32_t>(std::max(s.cellDurations[static_cast<size_t>(s.cell)], 0));
}

constexpr int32_t kStandStillInterval = 99999;

} // namespace

SpriteSlot* FindSprite(Engine& engine, int32_t n) {
  return n >= 0 && n < kSpriteCount ? &engine.scene.sprites[static_cast<size_t>(n)] : nullptr;
}

void MarkPictureArea(Engine& engine, const Surface& surface, int32_t x, int32_t y) {
  const auto cut = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  MarkDirty(engine, x, y, cut(int64_t(x) + DisplayWidth(surface) + 1),
            cut(int64_t(y) + DisplayHeight(surface) + 1));
}

bool SpriteCanStep(const SpriteSlot& sprite) {
  const Surface& s = sprite.surface;
  return sprite.tag.size > 0 && sprite.visible && s.cellCount > 1 && s.stepInterval != kNeverStep &&
         EffectiveLoopMode(s) != kLoopNone;
}

void SpriteWait(Engine& engine, int32_t n) {
  SpriteSlot* sprite = FindSprite(engine, n);
  if (sprite == nullptr || !SpriteCanStep(*sprite)) return;
  Surface& s = sprite->surface;
  // Nothing the script does can change the sprite while it waits; a closed
  // window, a restart or the menu's reset ends the wait.
  const auto waitStep = [&] {
    TimedWait(engine, 1, false);
    return !WaitInterrupted(engine) && SpriteCanStep(*sprite);
  };
  const int32_t loop = EffectiveLoopMode(s);
  if (loop != kLoopStop)
    while (s.cell == 0)
      if (!waitStep()) return;
  for (;;) {
    if (!waitStep()) return;
    const bool last = s.cell == s.cellCount - 1;
    if (loop == kLoopStop && last) {
      TimedWait(engine, HoldTime(s), false);
      return;
    }
    if ((loop == kLoopWrap && last) || (loop == kLoopBackAndForth && s.cell == 0)) break;
  }
  // The run is over: the last cell stands for one more step, then the animation goes on at once.
  const int32_t former = s.stepInterval;
  const uint32_t hold = HoldTime(s);
  s.stepInterval = kStandStillInterval;
  RescheduleAnimation(engine);
  TimedWait(engine, hold, false);
  s.stepInterval = former;
  MakeStepDue(s, engine.platform.now());
  RescheduleAnimation(engine);
}

void ApplySpriteSpec(Engine& engine, std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at++];
    if (c == 'C' || c == 'c') {
      const int32_t n = ReadDigits(engine, text, at);
      if (SpriteSlot* sprite = FindSprite(engine, n)) {
        sprite->visible = 0;
        MarkSpriteArea(engine, *sprite);
      }
    } else if (c == 'P' || c == 'p') {
      const int32_t n = ReadDigits(engine, text, at);
      int32_t cell = 0;
      if (at < text.size() && text[at] == ',') {
        ++at;
        cell = ReadDigits(engine, text, at);
      }
      if (SpriteSlot* sprite = FindSprite(engine, n)) {
        sprite->visible = 1;
        sprite->surface.cell = cell;
        MarkSpriteArea(engine, *sprite);
      }
    } else {
      ScriptFail(engine, "エラー", "拡張ボタン指定が間違っています。");
    }
  }
}

namespace {

constexpr CommandEntry kSpriteCommands[] = {
    {"lsp", CommandClass::RunOnly, "n,i,n,n[,n]", CmdLsp},
    {"lsph", CommandClass::RunOnly, "n,i,n,n[,n]", CmdLsph},
    {"csp", CommandClass::RunOnly, "n", CmdCsp},
    {"vsp", CommandClass::RunOnly, "n,n", CmdVsp},
    {"cell", CommandClass::RunOnly, "n,n", CmdCell},
    {"msp", CommandClass::RunOnly, "n,n,n[,n]", CmdMsp},
    {"amsp", CommandClass::RunOnly, "n,n,n[,n]", CmdAmsp},
    {"spstr", CommandClass::RunOnly, "s", CmdSpstr},
    {"allsphide", CommandClass::RunOnly, "", CmdAllSpHide},
    {"allspresume", CommandClass::RunOnly, "", CmdAllSpResume},
    {"spwait", CommandClass::RunOnly, "n", CmdSpwait},
};

} // namespace

CommandTable SpriteCommands() { return kSpriteCommands; }
