#include "graphics/archive_picture.h"

#include <climits>
#include <cstdio>
#include <memory>

#include "core/script_error.h"
#include "graphics/bmp.h"
#include "graphics/lzss.h"
#include "graphics/spb.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The spare bytes after an expanded BMP, kept zero.
constexpr size_t kExpandedSlack = 20;

}  // namespace

bool ReadFileBytes(const std::string& path, uint64_t offset, uint64_t length, std::vector<uint8_t>& out) {
  out.clear();
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file || offset > uint64_t(LONG_MAX)) return false;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file.get());
  if (size < 0 || offset > uint64_t(size) || length > uint64_t(size) - offset) return false;
  if (std::fseek(file.get(), long(offset), SEEK_SET) != 0) return false;
  out.resize(size_t(length));
  if (length && std::fread(out.data(), 1, size_t(length), file.get()) != size_t(length)) {
    out.clear();
    return false;
  }
  return true;
}

bool DecodeArchivePicture(Engine& engine, const ArchiveEntry& entry, DibBitmap& picture) {
  FreeDibBitmap(picture);
  if (entry.kind == kArchiveStored) ScriptFail(engine, "エラー", "BMPが圧縮されていません");
  if (entry.kind != kArchiveSpb && entry.kind != kArchiveLzss) return false;
  std::vector<uint8_t> stored;
  if (!ReadFileBytes(entry.archivePath, entry.offset, entry.storedLength, stored)) return false;
  if (entry.kind == kArchiveSpb) return DecodeSpb(stored.data(), stored.size(), picture);

  // An expanded length the stream could never reach is a damaged index.
  if (entry.expandedLength > LzssMaxExpandedLength(entry.storedLength)) return false;
  std::vector<uint8_t> expanded(size_t(entry.expandedLength) + kExpandedSlack, 0);
  ExpandLzssToMemory(stored.data(), stored.size(), expanded.data(), entry.expandedLength);
  return LoadBmpMemory(picture, expanded.data(), expanded.size());
}

bool DecodeSpbFile(const std::string& path, DibBitmap& picture) {
  picture = DibBitmap{};
  std::vector<uint8_t> bytes;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  uint8_t chunk[64 * 1024];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
    bytes.insert(bytes.end(), chunk, chunk + n);
  if (std::ferror(file.get())) return false;
  return DecodeSpb(bytes.data(), bytes.size(), picture);
}
