#include "graphics/archive_picture.h"

#include <algorithm>
#include <climits>

#include "core/script_error.h"
#include "graphics/bmp.h"
#include "graphics/lzss.h"
#include "graphics/spb.h"
#include "platform/regular_file.h"

namespace {

// The spare bytes after an expanded BMP, kept zero.
constexpr size_t kExpandedSlack = 20;

}  // namespace

bool ReadFileBytes(const std::string& path, uint64_t offset, uint64_t length, std::vector<uint8_t>& out) {
  return ReadRegularFileRange(path, offset, length, out);
}

bool DecodeArchivePicture(Engine& engine, const ArchiveEntry& entry, DibBitmap& picture) {
  FreeDibBitmap(picture);
  if (entry.kind == kArchiveStored) ScriptFail(engine, "エラー", "BMPが圧縮されていません");
  if (entry.kind != kArchiveSpb && entry.kind != kArchiveLzss) return false;
  std::vector<uint8_t> stored;
  if (entry.kind == kArchiveSpb) {
    // The picture's size says how much of the stream can be used.
    int width = 0, height = 0;
    if (!ReadFileBytes(entry.archivePath, entry.offset, std::min<uint64_t>(entry.storedLength, 4), stored) ||
        !ReadSpbSize(stored.data(), stored.size(), width, height))
      return false;
    const uint64_t used = std::min<uint64_t>(entry.storedLength, SpbMaximumBytes(width, height));
    if (!ReadFileBytes(entry.archivePath, entry.offset, used, stored)) return false;
    return DecodeSpb(stored.data(), stored.size(), picture);
  }

  // An expanded length the stream could never reach is a damaged index; a
  // stored length beyond what the expanded length can use is not read.
  if (entry.expandedLength > LzssMaxExpandedLength(entry.storedLength)) return false;
  const uint64_t used = std::min<uint64_t>(entry.storedLength, LzssMaxStoredLength(entry.expandedLength));
  if (!ReadFileBytes(entry.archivePath, entry.offset, used, stored)) return false;
  std::vector<uint8_t> expanded(size_t(entry.expandedLength) + kExpandedSlack, 0);
  ExpandLzssToMemory(stored.data(), stored.size(), expanded.data(), entry.expandedLength);
  return LoadBmpMemory(picture, expanded.data(), expanded.size());
}

bool DecodeSpbFile(const std::string& path, DibBitmap& picture) {
  picture = DibBitmap{};
  std::vector<uint8_t> bytes;
  // The size in the first bytes bounds what is read of the rest.
  int width = 0, height = 0;
  if (ReadRegularFilePrefix(path, 4, bytes) != FileRead::Ok ||
      !ReadSpbSize(bytes.data(), bytes.size(), width, height))
    return false;
  if (ReadRegularFilePrefix(path, size_t(SpbMaximumBytes(width, height)), bytes) != FileRead::Ok)
    return false;
  return DecodeSpb(bytes.data(), bytes.size(), picture);
}
