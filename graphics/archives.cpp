/*
 * Finds entries by name in the numbered archives and keeps the parsed indexes in
 * engine.archives.indexes. FindArchiveEntry normalises the name, walks the archives in number
 * order, gets each index from ArchiveIndexOf and searches it with FindInIndex. The pointers
 * ArchiveIndexOf returns point into that shared vector, so a later call that adds or drops an
 * index can invalidate them.
 */
#include "graphics/archives.h"

#include <system_error>

#include "core/engine.h"
#include "platform/file_resolver.h"

namespace fs = std::filesystem;

namespace {

// Indexes kept at most; the oldest is dropped beyond this.
constexpr size_t kMaxCachedIndexes = 64;

// The map holds positions in index.entries, so it must be rebuilt whenever the index is read
// again.
void BuildNameMap(CachedArchiveIndex& cached) {
  cached.firstByName.clear();
  cached.firstByName.reserve(cached.index.entries.size());
  for (uint32_t i = 0; i < cached.index.entries.size(); ++i)
    cached.firstByName.emplace(cached.index.entries[i].name, i);  // keeps the first of equal names
}

}  // namespace

const CachedArchiveIndex* ArchiveIndexOf(Engine& engine, const std::string& path, bool plain) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::is_regular_file(status)) return nullptr;
  const uint64_t size = fs::file_size(path, ec);
  if (ec) return nullptr;
  const fs::file_time_type modified = fs::last_write_time(path, ec);
  if (ec) return nullptr;

  std::vector<CachedArchiveIndex>& indexes = engine.archives.indexes;
  CachedArchiveIndex* cached = nullptr;
  for (CachedArchiveIndex& candidate : indexes)
    if (candidate.plain == plain && candidate.path == path) cached = &candidate;
  // An index that failed to parse is kept as well and returned as it is until the file's size or
  // time changes.
  if (cached && cached->fileSize == size && cached->modified == modified) return cached;
  if (!cached) {
    // The front element is the one added first, not the one used least recently.
    if (indexes.size() >= kMaxCachedIndexes) indexes.erase(indexes.begin());
    cached = &indexes.emplace_back();
    cached->path = path;
    cached->plain = plain;
  }
  cached->fileSize = size;
  cached->modified = modified;
  ReadArchiveIndexFile(path, plain, cached->index);
  BuildNameMap(*cached);
  return cached;
}

const ArchiveIndexEntry* FindInIndex(const CachedArchiveIndex& cached, const std::string& name) {
  const auto found = cached.firstByName.find(name);
  return found == cached.firstByName.end() ? nullptr : &cached.index.entries[found->second];
}

bool FindArchiveEntry(Engine& engine, std::string_view name, ArchiveEntry& entry) {
  const std::string wanted = NormaliseArchiveName(name);
  const std::string& folder = engine.archives.folder;
  for (int number = 0; number <= 9; ++number) {
    std::string file = number == 0 ? "arc.orv" : "arc" + std::to_string(number) + ".orv";
    if (!folder.empty()) file = folder + "\\" + file;
    const std::string path = ResolveGameFile(engine.life.gameFolder, file);
    if (path.empty()) return false;  // archives are numbered without gaps
    const CachedArchiveIndex* cached = ArchiveIndexOf(engine, path, false);
    if (!cached || !cached->index.headerRead) return false;
    if (const ArchiveIndexEntry* found = FindInIndex(*cached, wanted)) {
      entry.kind = found->kind;
      // Widened before the addition, since the sum of two 32-bit numbers may need 33 bits.
      entry.offset = uint64_t(cached->index.dataBase) + found->offset;
      entry.storedLength = found->storedLength;
      entry.expandedLength = found->expandedLength;
      entry.archivePath = path;
      return true;
    }
    // Tested after the lookup, so entries before the damaged place can still be found.
    if (!cached->index.complete) return false;  // a read error ends the whole search
  }
  return false;
}

void ResetArchiveSettings(Engine& engine) {
  engine.archives.folder.clear();
  engine.archives.plugins.clear();
}
