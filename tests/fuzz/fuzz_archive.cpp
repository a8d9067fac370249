// Fuzz target: the archive index (both kinds), and the LZSS and SPB decoding
// of the entries it lists, all from one buffer laid out as an archive file.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/archive_format.h"
#include "graphics/bmp.h"
#include "graphics/lzss.h"
#include "graphics/spb.h"

namespace {
// Expanded entries beyond this are not worth the fuzzer's time.
constexpr uint64_t kLargestExpansion = 1 << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool plain = data[0] & 1;
  ++data;
  --size;
  ArchiveIndex index;
  ParseArchiveIndex(data, size, plain, index);
  if (index.entries.size() > index.count) __builtin_trap();
  for (const ArchiveIndexEntry& entry : index.entries) {
    const uint64_t at = uint64_t(index.dataBase) + entry.offset;
    if (at > size) continue;
    const uint64_t stored =
        std::min<uint64_t>({entry.storedLength, size - at, LzssMaxStoredLength(entry.expandedLength)});
    if (entry.kind == kArchiveLzss && entry.expandedLength <= kLargestExpansion) {
      std::vector<uint8_t> out(entry.expandedLength);
      const size_t produced = ExpandLzssToMemory(data + at, size_t(stored), out.data(), out.size());
      if (produced > out.size()) __builtin_trap();
      DibBitmap picture;
      LoadBmpMemory(picture, out.data(), produced);
    } else if (entry.kind == kArchiveSpb) {
      DibBitmap picture;
      if (DecodeSpb(data + at, size_t(std::min<uint64_t>(entry.storedLength, size - at)), picture) &&
          picture.pixels.size() != size_t(picture.stride) * size_t(picture.height))
        __builtin_trap();
    }
  }
  return 0;
}
