// The lookback history: pages of the text shown, recorded while the text is
// drawn. A page marker written at 8500 bytes or later restarts the history
// with one empty page. A page that would run past the 10000 bytes before a
// marker makes room by dropping the oldest pages, or, when the page alone is
// too long, its own oldest rows and characters; nothing is written beyond the
// buffer, and no character is cut in half.
#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "text/text_display.h"

namespace {

constexpr uint8_t kPageMarker = 0x01;
constexpr uint8_t kLineFeed = 0x0A;

// Bytes of the entry at k: a marker and a line feed are one byte, a character two.
int32_t EntryLength(const LookbackBuffer& b, int32_t k) {
  return b.bytes[size_t(k)] == kPageMarker || b.bytes[size_t(k)] == kLineFeed ? 1 : 2;
}

void FillUnwritten(LookbackBuffer& b) {
  std::fill(b.bytes.begin() + b.position, b.bytes.begin() + kLookbackBytes, uint8_t(' '));
  b.bytes[kLookbackBytes] = 0;
}

// Removes the bytes [from, to) and closes the gap.
void Remove(LookbackBuffer& b, int32_t from, int32_t to) {
  std::memmove(b.bytes.data() + from, b.bytes.data() + to, size_t(b.position - to));
  b.position -= to - from;
  FillUnwritten(b);
}

// Makes room for count more bytes.
void MakeRoom(LookbackBuffer& b, int32_t count) {
  b.position = std::clamp(b.position, 0, int32_t(kLookbackBytes));
  const int32_t need = b.position + count - kLookbackBytes;
  if (need <= 0) return;
  int32_t k = 0, lastMarker = -1;
  while (k < b.position) {
    if (b.bytes[size_t(k)] == kPageMarker) {
      if (k >= need && k > 0) return Remove(b, 0, k); // the oldest whole pages go
      lastMarker = k;
    }
    k += EntryLength(b, k);
  }
  // The newest page alone is too long: it keeps its marker and loses its oldest entries.
  const int32_t start = lastMarker + 1;
  int32_t cut = start;
  while (cut < start + need && cut < b.position)
    cut += EntryLength(b, cut);
  Remove(b, start, std::min(cut, b.position));
}

} // namespace

void AppendLookbackBytes(LookbackBuffer& b, const uint8_t* bytes, int32_t count) {
  MakeRoom(b, count);
  std::memcpy(b.bytes.data() + b.position, bytes, size_t(count));
  b.position += count;
  b.marked = false;
}

void CommitLookbackPage(LookbackBuffer& b) {
  if (!b.recording || b.marked) return;
  const uint8_t marker = kPageMarker;
  AppendLookbackBytes(b, &marker, 1);
  b.marked = true;
  if (b.position < kLookbackLimit) return;
  b.position = 0;
  b.marked = false;
  FillUnwritten(b);
  AppendLookbackBytes(b, &marker, 1);
  b.marked = true;
}

void ClearLookback(LookbackBuffer& b) {
  b.position = 0;
  b.marked = false;
  FillUnwritten(b);
  CommitLookbackPage(b);
}

void CommitLookbackPage(Engine& engine) { CommitLookbackPage(engine.textDisplay.lookback); }

void ClearLookback(Engine& engine) { ClearLookback(engine.textDisplay.lookback); }

void AppendLookbackCharacter(Engine& engine, uint8_t first, uint8_t second) {
  LookbackBuffer& b = engine.textDisplay.lookback;
  if (!b.recording) return;
  const uint8_t bytes[2] = {first, second};
  AppendLookbackBytes(b, bytes, 2);
}

void AppendLookbackLineFeed(Engine& engine) {
  LookbackBuffer& b = engine.textDisplay.lookback;
  if (!b.recording) return;
  const uint8_t feed = kLineFeed;
  AppendLookbackBytes(b, &feed, 1);
}
