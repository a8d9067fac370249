#pragma once
// Sprites and animated pictures made directly in memory, and script
// statements run on a small screen, for the sprite and animation tests.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../support/game_fixture.h"
#include "core/interpreter.h"
#include "graphics/animation.h"
#include "graphics/compose.h"
#include "graphics/sprites.h"
#include "graphics_helpers.h"

// A picture of cells side by side, cell i filled with colours[i], each w x h,
// drawn as an opaque copy.
inline Surface CellPicture(const std::vector<uint32_t>& colours, int32_t w = 2, int32_t h = 2) {
  Surface s;
  CreateSurface(s, w * static_cast<int32_t>(colours.size()), h);
  for (size_t i = 0; i < colours.size(); ++i)
    FillRect(s, static_cast<int32_t>(i) * w, 0, static_cast<int32_t>(i + 1) * w - 1, h - 1, colours[i]);
  s.cellCount = static_cast<int32_t>(colours.size());
  return s;
}

// The animation fields as a tag's cell part sets them.
inline void Animate(Surface& s, int32_t interval, int32_t loopMode, uint32_t now,
                    std::vector<int32_t> durations = {}) {
  s.stepInterval = loopMode == kLoopNone ? kNeverStep : interval;
  s.loopMode = loopMode;
  s.cellDurations = std::move(durations);
  s.stepTime = now;
}

struct SpriteEngine : ScreenEngine {
  explicit SpriteEngine(int width = 32, int height = 24) : ScreenEngine(width, height) {
    engine->interp.mode = RunMode::Run;
  }
  uint32_t now() { return platform.now(); }
  SpriteSlot& sprite(int n) { return engine->scene.sprites[static_cast<size_t>(n)]; }
  // Defines sprite n as lsp (visible) or lsph would leave it.
  SpriteSlot& define(int n, Surface picture, int32_t x = 0, int32_t y = 0, bool visible = true) {
    SpriteSlot& s = sprite(n);
    s.tag.assign("sprite" + std::to_string(n));
    s.surface = std::move(picture);
    s.surface.tag.assign(s.tag.view());
    s.x = x;
    s.y = y;
    s.visible = visible ? 1 : 0;
    if (visible) MarkSpriteArea(*engine, s);
    return s;
  }
  // Runs the statements (UTF-8) to the end of the text.
  void run(const std::string& statements) {
    SetScriptText(engine->script, Sjis(statements));
    while (engine->script.buffer[static_cast<size_t>(engine->script.cursor)] != 0 &&
           InterpreterStep(*engine)) {
    }
  }
  // Runs the statements, which must end in a script error.
  ScriptError runError(const std::string& statements) {
    try {
      run(statements);
    } catch (const ScriptError& e) {
      return e;
    }
    ADD_FAILURE() << "no error from: " << statements;
    return ScriptError{};
  }
  // Shows the pending changes with a cut, as a print would.
  void flush() { FlushScreen(*engine, 1); }
  DirtyRect dirty() const { return engine->screen.dirtyRect; }
  void clearDirty() { EmptyDirtyRect(engine->screen.dirtyRect); }
  uint32_t shown(int x, int y) { return PixelAt(engine->screen.display, x, y); }
};

inline bool operator==(const ScreenRect& a, const ScreenRect& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}
inline std::ostream& operator<<(std::ostream& out, const ScreenRect& r) {
  return out << "(" << r.x1 << ", " << r.y1 << ")-(" << r.x2 << ", " << r.y2 << ")";
}
