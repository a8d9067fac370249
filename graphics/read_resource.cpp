// ReadResource: a resource from the archives, a plain archive or an archive
// plug-in, written as a file into the engine's temporary folder.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "core/engine.h"
#include "core/script_error.h"
#include "graphics/archive_plugin_abi.h"
#include "graphics/archives.h"
#include "graphics/lzss.h"
#include "graphics/plugin_libraries.h"
#include "platform/atomic_file.h"
#include "platform/confined_write.h"
#include "platform/file_resolver.h"
#include "platform/regular_file.h"

namespace fs = std::filesystem;

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool SeekTo(std::FILE* file, uint64_t offset) {
  if (offset > uint64_t(LONG_MAX)) return false;
  return std::fseek(file, long(offset), SEEK_SET) == 0;
}

bool CopyBytes(std::FILE* in, uint64_t length, AtomicFile& out) {
  std::vector<uint8_t> buffer(std::min<uint64_t>(length, 256 * 1024));
  while (length > 0) {
    const size_t want = size_t(std::min<uint64_t>(length, buffer.size()));
    if (std::fread(buffer.data(), 1, want, in) != want) return false;
    if (!AppendToAtomicFile(out, buffer.data(), want)) return false;
    length -= want;
  }
  return true;
}

// True when [offset, offset + length) lies inside the file.
bool InsideFile(const std::string& path, uint64_t offset, uint64_t length) {
  std::error_code ec;
  const uint64_t size = fs::file_size(path, ec);
  return !ec && offset <= size && length <= size - offset;
}

// Writes the file with the atomic writer, so that a reader of an earlier file
// of the same name keeps its copy and nobody sees a torn one; a link at the
// name is replaced, never followed. The files live in the temporary folder
// for the run alone: they are not synced to disk.
template <typename Writer>
bool WriteOutput(const std::string& path, Writer write) {
  AtomicFile out;
  if (!OpenAtomicFile(out, path, kConfinedScratchWrite) || !write(out)) return false;
  return CommitAtomicFile(out).ok();
}

[[noreturn]] void CannotOpen(Engine& engine, std::string_view name) {
  ScriptFailWith(engine, "エラー", "%sが開けませんでした。", name);
}

// Step 2 of ReadResource: the entry found in the engine's archives.
void ExtractArchiveEntry(Engine& engine, std::string_view name, const std::string& wanted,
                         const ArchiveEntry& entry, std::string& output) {
  const std::string_view component = LastNameComponent(wanted);
  if (engine.life.tempFolder.empty() || !IsPlainFileName(component)) CannotOpen(engine, name);
  if (entry.kind != kArchiveStored && entry.kind != kArchiveLzss) CannotOpen(engine, name);
  // A stored length beyond what the expanded length can use is not read.
  const uint64_t stored = std::min<uint64_t>(entry.storedLength, LzssMaxStoredLength(entry.expandedLength));
  const uint64_t span = entry.kind == kArchiveLzss ? stored : entry.expandedLength;
  if (!InsideFile(entry.archivePath, entry.offset, span)) CannotOpen(engine, name);
  File archive(OpenRegularFileStream(entry.archivePath.c_str()));
  if (!archive || !SeekTo(archive.get(), entry.offset)) CannotOpen(engine, name);

  output = engine.life.tempFolder + std::string(component);
  const bool written = WriteOutput(output, [&](AtomicFile& out) {
    if (entry.kind == kArchiveLzss) return ExpandLzssToFile(archive.get(), stored, entry.expandedLength, out);
    return CopyBytes(archive.get(), entry.expandedLength, out);
  });
  if (!written) CannotOpen(engine, name);
}

// The plain archive read in place of the plug-in "orvunarc.dll".
bool ReadPlainArchive(Engine& engine, std::string_view archive, const std::string& name,
                      const std::string& folder, std::string& output) {
  const std::string wanted = NormaliseArchiveName(name);
  const std::string path = ResolveGameFile(engine.life.gameFolder, archive);
  if (path.empty()) return false;
  const CachedArchiveIndex* cached = ArchiveIndexOf(engine, path, true);
  if (!cached || !cached->index.headerRead) return false;
  const ArchiveIndexEntry* found = FindInIndex(*cached, wanted);
  if (!found) return false;
  const uint64_t offset = uint64_t(cached->index.dataBase) + found->offset;
  const uint32_t length = found->storedLength;
  const std::string_view component = LastNameComponent(wanted);
  if (folder.empty() || !IsPlainFileName(component) || !InsideFile(path, offset, length)) return false;
  File in(OpenRegularFileStream(path.c_str()));
  if (!in || !SeekTo(in.get(), offset)) return false;
  const std::string target = folder + std::string(component);
  if (!WriteOutput(target, [&](AtomicFile& out) { return CopyBytes(in.get(), length, out); })) return false;
  output = target;
  return true;
}

// An archive plug-in library: GetFileInfo, then GetFile into the folder.
bool ReadThroughPlugin(Engine& engine, std::string_view archive, std::string_view plugin,
                       const std::string& name, const std::string& folder, std::string& output) {
  const std::string_view component = LastNameComponent(name);
  if (folder.empty() || !IsPlainFileName(component)) return false;
  const std::string archivePath = ResolveGameFile(engine.life.gameFolder, archive);
  if (archivePath.empty()) return false;
  const SharedLibrary* library = PluginLibrary(engine, plugin);
  if (!library) return false;
  auto getInfo = reinterpret_cast<OrvnGetFileInfo>(SharedLibrarySymbol(*library, "GetFileInfo"));
  auto getFile = reinterpret_cast<OrvnGetFile>(SharedLibrarySymbol(*library, "GetFile"));
  if (!getInfo || !getFile) return false;

  OrvnArchiveFileInfo info{};
  if (getInfo(archivePath.c_str(), 0, name.c_str(), ORVN_ARCHIVE_IGNORE_CASE, &info) != 0) return false;
  if (info.position == 0) return false;
  std::vector<char> destination(folder.begin(), folder.end());
  destination.push_back('\0');
  if (getFile(archivePath.c_str(), long(info.position), destination.data(), 0, nullptr, 0) != 0) return false;
  // The plug-in names the file itself; its letter case may differ from ours.
  const std::string target = ResolveGameFile(folder, component);
  std::error_code ec;
  if (target.empty() || !fs::is_regular_file(target, ec)) return false;
  output = target;
  return true;
}

}  // namespace

bool ReadResource(Engine& engine, std::string& name) {
  std::string wanted(name);
  for (char& c : wanted)
    if (c == '/') c = '\\';

  if (engine.archives.mode) {
    ArchiveEntry entry;
    if (FindArchiveEntry(engine, wanted, entry)) {
      if (entry.kind == kArchiveSpb) CannotOpen(engine, name);  // a picture cannot be written as a file
      std::string output;
      ExtractArchiveEntry(engine, name, wanted, entry, output);
      name = output;
      return true;
    }
  }

  const std::string& folder = engine.life.tempFolder;
  for (const std::string& plugin : engine.archives.plugins) {
    const size_t bar = plugin.find('|');
    if (bar == std::string::npos) continue;
    const std::string_view archive = std::string_view(plugin).substr(0, bar);
    const std::string_view library = std::string_view(plugin).substr(bar + 1);
    std::string output;
    bool found = false;
    if (LastNameComponent(library) == "orvunarc.dll")
      found = ReadPlainArchive(engine, archive, wanted, folder, output);
    else
      found = ReadThroughPlugin(engine, archive, library, wanted, folder, output);
    if (found) {
      name = output;
      return true;
    }
  }
  return false;
}
