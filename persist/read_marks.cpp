// Read marks: the bitmap of script bytes the player has seen, and its file
// "kidoku.dat" (exactly the bitmap's bytes).
#include "persist/read_marks.h"

#include <algorithm>
#include <string>

#include "core/engine.h"
#include "persist/persist_bytes.h"
#include "platform/confined_write.h"
#include "platform/file_resolver.h"
#include "persist/player_folder.h"

namespace {
constexpr const char* kReadMarksFile = "kidoku.dat";
} // namespace

void MarkReadPosition(Engine& engine, int32_t position) {
  ReadMarks& marks = engine.readMarks;
  if (marks.bits.empty() || position < 0) return;
  const size_t byte = static_cast<size_t>(position) / 8;
  const uint8_t bit = static_cast<uint8_t>(1u << (position % 8));
  const bool inside = byte < marks.bits.size();
  if (marks.skipStopsAtUnread && (!inside || !(marks.bits[byte] & bit))) engine.modes.skipMode = false;
  if (inside) marks.bits[byte] |= bit;
}

void LoadReadMarks(Engine& engine) {
  ReadMarks& marks = engine.readMarks;
  const size_t size = static_cast<size_t>(std::max<int32_t>(engine.script.length, 0)) / 8;
  std::vector<uint8_t> bits(size, 0);
  const std::string path = ResolveGameFile(PlayerFolder(engine), kReadMarksFile);
  std::string stored;
  // A shorter file leaves the rest unread; a longer one is read only as far as the script reaches.
  if (!path.empty() && size > 0 && ReadFileHead(path, size, stored))
    std::copy(stored.begin(), stored.end(), bits.begin());
  for (size_t i = 0; i < size && i < marks.bits.size(); ++i)
    bits[i] |= marks.bits[i];
  marks.bits = std::move(bits);
}

void WriteReadMarks(Engine& engine) {
  const std::vector<uint8_t>& bits = engine.readMarks.bits;
  if (bits.empty()) return;
  WriteGameFile(PlayerFolder(engine), kReadMarksFile, bits.data(), bits.size());
}
