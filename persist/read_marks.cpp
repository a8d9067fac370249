#include "persist/read_marks.h"

#include <algorithm>
#include <fstream>

#include "core/engine.h"
#include "platform/file_resolver.h"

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
  const std::string path = ResolveGameFile(engine.life.gameFolder, "kidoku.dat");
  if (!path.empty() && size > 0) {
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bits.data()), static_cast<std::streamsize>(size));
  }
  for (size_t i = 0; i < size && i < marks.bits.size(); ++i) bits[i] |= marks.bits[i];
  marks.bits = std::move(bits);
}
