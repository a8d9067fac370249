#include "persist/read_marks.h"

#include "core/engine.h"

void MarkReadPosition(Engine& engine, int32_t position) {
  ReadMarks& marks = engine.readMarks;
  if (marks.bits.empty() || position < 0) return;
  const size_t byte = static_cast<size_t>(position) / 8;
  const uint8_t bit = static_cast<uint8_t>(1u << (position % 8));
  const bool inside = byte < marks.bits.size();
  if (marks.skipStopsAtUnread && (!inside || !(marks.bits[byte] & bit))) engine.modes.skipMode = false;
  if (inside) marks.bits[byte] |= bit;
}
