/*
 * Copies four members from a freshly built TextSettings and leaves the others as they are.
 */
#include "text/text_settings.h"

void RestoreTextRestartDefaults(TextSettings& settings) {
  const TextSettings fresh;
  settings.menuSpeeds = fresh.menuSpeeds;
  settings.linkColour = fresh.linkColour;
  settings.shadowX = fresh.shadowX;
  settings.shadowY = fresh.shadowY;
}
