#pragma once
// The engine's archives "arc.orv", "arc1.orv" ... "arc9.orv", the archive
// plug-in list, and the resources read from them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/archive_format.h"

struct Engine;

// An entry found in an archive.
struct ArchiveEntry {
  uint8_t kind = kArchiveStored;
  uint64_t offset = 0;  // absolute: data base + entry offset
  uint32_t storedLength = 0;
  uint32_t expandedLength = 0;
  std::string archivePath;  // the file on disk
};

// The index of one archive file, kept while the file's size and modification
// time stay the same.
struct CachedArchiveIndex {
  std::string path;
  bool plain = false;
  uint64_t fileSize = 0;
  std::filesystem::file_time_type modified{};
  ArchiveIndex index;
  std::unordered_map<std::string, uint32_t> firstByName;  // the first entry of each name
};

struct ResourceArchives {
  bool mode = false;                 // `orv`: read resources from the archives; kept across restarts
  std::string folder;                // `orvdir` (CP932); empty: the working folder
  std::vector<std::string> plugins;  // `arc` entries "archive|plug-in", lower-cased
  std::vector<CachedArchiveIndex> indexes;
};

constexpr size_t kMaxArchivePlugins = 50;

// Looks the name up in "arc.orv", "arc1.orv" ... "arc9.orv" (in the archive
// folder when one is set). The first missing archive ends the search, and so
// does an index that cannot be read to the end without a match before.
bool FindArchiveEntry(Engine& engine, std::string_view name, ArchiveEntry& entry);

// Makes the named resource available as a file in the temporary folder: from
// the archives when archive mode is on, else through the archive plug-ins.
// On success name becomes the path of that file, which the caller deletes
// after use. False when no source has the name.
bool ReadResource(Engine& engine, std::string& name);

// The index of the archive file at path (resolved), read again when the file
// changed; nullptr when the file cannot be examined.
const CachedArchiveIndex* ArchiveIndexOf(Engine& engine, const std::string& path, bool plain);
// The entry of name (already normalised) in the index, or nullptr.
const ArchiveIndexEntry* FindInIndex(const CachedArchiveIndex& cached, const std::string& name);

// Restart: the archive folder and the plug-in list are emptied.
void ResetArchiveSettings(Engine& engine);
