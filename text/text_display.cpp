// The game-reset state of the text display.
#include "text/text_display.h"

#include "core/engine.h"

void ResetTextDisplay(Engine& engine) {
  TextDisplay& d = engine.textDisplay;
  d.autoClickMs = 0;
  d.rubyOn = false;
  d.waitKind = kNoCursorWait;
  engine.control.interruptedWaitKind = kClickWaitKind;
  d.waitInterrupted = false;
  d.links.count = 0;
  // Recording must be on before the clear: otherwise CommitLookbackPage returns early and the
  // emptied history lacks its first page marker.
  d.lookback.recording = true;
  ClearLookback(d.lookback);
}
