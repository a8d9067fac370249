#pragma once
// Transition effects: moving the composed work surface onto the window.
#include <cstdint>
#include <string_view>

#include "core/fixed_string.h"
#include "graphics/dirty_rect.h"
#include "graphics/effect_table.h"

struct Engine;

// Shows the rectangle of the work surface on the window with the effect type
// (whole screen when rect is null) and the duration in ms; afterwards the
// display surface equals the work surface there, except after the mosaic out
// (16) and the hold (90), which leave the whole screen dirty instead. Empties
// the dirty region when it starts. Type 0 does nothing; type -1 (an undefined
// effect) and types other than 1-18 and 90 are script errors. While skipping
// (skip mode or Ctrl) an effect runs 8 times faster, or as a cut with effectcut.
// Mask tags name the mask picture of the mask wipe (15) and mask cross-fade (18).
void RunEffect(Engine& engine, int32_t type, int32_t durationMs, std::string_view maskTag,
               const ScreenRect* rect);

// Runs the effect numbered n of the effect table on the rectangle. A number
// outside the table counts as an undefined effect.
void RunNumberedEffect(Engine& engine, int32_t number, const ScreenRect* rect);

// The effect parameter of the picture commands: a number n of the effect table
// (0: the change stays pending), or an inline effect "type,duration[,mask]".
struct EffectParams {
  int32_t number = 0;  // the table entry, or the inline effect's type
  bool inlineEffect = false;
  int32_t duration = 0;
  StringParam mask;
};
EffectParams ReadEffectParams(Engine& engine);
// Hides the text window when picture commands erase it, then composes the dirty region and
// runs the effect on it.
void RunEffectParams(Engine& engine, const EffectParams& params);
// Both, for commands whose effect is their only parameter (print).
void ReadAndRunEffect(Engine& engine);
// Reads an effect definition of `effect` and `windoweffect`: type[, duration[, mask]].
EffectEntry ReadEffectDefinition(Engine& engine);
