// Locating sound files: loose files, archive members and plug-in conversions.
#include "sound/sound_file.h"

#include <filesystem>
#include <system_error>

#include "core/engine.h"
#include "core/script_error.h"
#include "graphics/archives.h"
#include "graphics/plugin_libraries.h"
#include "platform/file_resolver.h"

namespace fs = std::filesystem;

namespace {

// A sound plug-in's conversion: (source path, destination path); the result is not used.
using ExpandFunction = int (*)(const char* source, const char* destination);

// Takes what follows the last dot, so "a.b.OGG" gives "ogg"; a path without a dot gives an empty
// string.
std::string LowerExtension(std::string_view path) {
  const size_t dot = path.rfind('.');
  std::string ext(dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// Does not return, so callers can go on below it as if the file or plug-in entry had been found.
[[noreturn]] void CannotOpen(Engine& engine, std::string_view name) {
  ScriptFailWith(engine, "ロードエラー", "ファイル%sを開けません。", name);
}

// The error code keeps a failed removal from throwing, which would end the program when called
// from the destructor.
void DeleteFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

} // namespace

SoundFile::~SoundFile() {
  if (temporary) DeleteFile(path);
}

// With the sound switch off the answer is true whatever the mode; soundInSkip counts only in skip
// mode.
bool SoundsBlocked(const Engine& engine) {
  return !engine.soundSettings.soundOn || (engine.modes.skipMode && !engine.soundSettings.soundInSkip);
}

bool LocateMediaFile(Engine& engine, std::string_view name, bool quiet, SoundFile& file) {
  std::string path = ResolveGameFile(engine.life.gameFolder, name);
  std::error_code ec;
  // A folder or other non-regular file of that name does not count, and the archives are tried
  // instead.
  if (!path.empty() && fs::is_regular_file(path, ec)) {
    file.path = std::move(path);
    file.temporary = false;
  } else {
    // Goes in as the name and comes back as the path of the extracted file.
    std::string resource(name);
    if (!ReadResource(engine, resource)) {
      if (quiet) return false;
      CannotOpen(engine, name);
    }
    file.path = std::move(resource);
    file.temporary = true;
  }
  return true;
}

bool LocateSoundFile(Engine& engine, std::string_view name, bool quiet, SoundFile& file,
                     std::string_view nativeExtension, const char* convertedName) {
  if (!LocateMediaFile(engine, name, quiet, file)) return false;
  const std::string ext = LowerExtension(file.path);
  if (ext == nativeExtension) return true;
  const std::string* entry = nullptr;
  for (const std::string& plugin : engine.soundSettings.plugins) {
    const size_t bar = plugin.find('|');
    // The whole rest after the bar must equal the extension: in "conv.dll|ogg" the bar is at 8 and
    // the comparison starts at 9. An entry without a bar is passed over.
    if (bar != std::string::npos && plugin.compare(bar + 1, std::string::npos, ext) == 0) {
      entry = &plugin;
      break;
    }
  }
  if (!entry) {
    if (quiet) return false;
    CannotOpen(engine, name);
  }
  const SharedLibrary* library = PluginLibrary(engine, std::string_view(*entry).substr(0, entry->find('|')));
  if (!library) return false;
  const auto expand = reinterpret_cast<ExpandFunction>(SharedLibrarySymbol(*library, "expand"));
  if (!expand) return false;
  const std::string destination = engine.life.tempFolder + convertedName;
  // Success is not checked here, so a failed conversion shows only when the caller opens the
  // destination.
  expand(file.path.c_str(), destination.c_str());
  // The extracted source must go now: the next line overwrites its path, and the destructor
  // deletes only the path it finds in the record.
  if (file.temporary) DeleteFile(file.path);
  file.path = destination;
  file.temporary = true;
  return true;
}
