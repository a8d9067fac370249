// Commands of the transition effects outside the define block.
#include "core/engine.h"
#include "core/readers.h"
#include "graphics/effect.h"

// type[, duration[, mask]]: the cut takes no duration; only the mask effects
// (15 and 18) take a mask picture.
EffectEntry ReadEffectDefinition(Engine& engine) {
  EffectEntry entry;
  entry.type = ReadNumberParam(engine);
  if (entry.type != 1) {
    ExpectComma(engine);
    entry.duration = ReadNumberParam(engine);
    if (entry.type == 15 || entry.type == 18) {
      ExpectComma(engine);
      entry.mask = ReadStringParam(engine).view();
    }
  }
  return entry;
}

namespace {

// windoweffect type[, duration[, mask]].
void CmdWindowEffect(Engine& engine) { engine.effects.window = ReadEffectDefinition(engine); }

// print effect: shows what changed since the last flush.
void CmdPrint(Engine& engine) { ReadAndRunEffect(engine); }

} // namespace

namespace {

constexpr CommandEntry kEffectCommands[] = {
    {"windoweffect", CommandClass::Common, "n[,n[,i]]", CmdWindowEffect},
    {"print", CommandClass::RunOnly, "e[,n[,i]]", CmdPrint},
};

} // namespace

CommandTable EffectCommands() { return kEffectCommands; }
