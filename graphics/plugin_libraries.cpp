/*
 * Looks a plug-in up in the engine's table and, on a miss, resolves its name in the game folder,
 * opens it and records only a success, so a failed name is tried again on the next request.
 */
#include "graphics/plugin_libraries.h"

#include "core/engine.h"
#include "platform/file_resolver.h"

namespace {

bool EndsWithDll(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view tail = name.substr(name.size() - 4);
  for (size_t i = 0; i < 4; ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != ".dll"[i]) return false;
  }
  return true;
}

bool OpenByName(const std::string& gameFolder, std::string_view name, SharedLibrary& library) {
  const std::string path = ResolveGameFile(gameFolder, name);
  // The loader checks the file itself (a regular file, opened without waiting).
  return !path.empty() && OpenSharedLibrary(library, path);
}

}  // namespace

const SharedLibrary* PluginLibrary(Engine& engine, std::string_view fileName) {
  PluginLibraryTable& table = engine.pluginLibraries;
  for (const PluginLibraryTable::Loaded& entry : table.loaded)
    if (entry.name == fileName) return &entry.library;
  if (table.loaded.size() >= PluginLibraryTable::kMaxLibraries) return nullptr;

  SharedLibrary library;
  bool opened = OpenByName(engine.life.gameFolder, fileName, library);
  if (!opened && EndsWithDll(fileName)) {
    std::string so(fileName.substr(0, fileName.size() - 4));
    so += ".so";
    opened = OpenByName(engine.life.gameFolder, so, library);
  }
  if (!opened) return nullptr;
  // Callers hold pointers into this vector: with room for 256 entries reserved before the first
  // push, and the size check above, a push never reallocates.
  table.loaded.reserve(PluginLibraryTable::kMaxLibraries);
  // Recorded under the requested name even when the ".so" was opened, so a second request for
  // "a.dll" finds it.
  table.loaded.push_back({std::string(fileName), std::move(library)});
  return &table.loaded.back().library;
}
