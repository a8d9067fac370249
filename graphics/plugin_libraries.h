#pragma once
// The plug-in libraries a game names (picture, archive and sound plug-ins),
// each loaded once by its file name and kept until the engine ends.
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared_library.h"

struct Engine;

struct PluginLibraryTable {
  static constexpr size_t kMaxLibraries = 256;
  struct Loaded {
    std::string name;  // the file name the library was loaded by
    SharedLibrary library;
  };
  std::vector<Loaded> loaded;
};

// The library loaded by this file name (relative to the game folder, any
// letter case), loading and entering it the first time. A name ending in
// ".dll" is also tried with ".so" in the same folder. nullptr when it cannot
// be loaded or all places are taken. The pointer stays valid as long as the
// engine.
const SharedLibrary* PluginLibrary(Engine& engine, std::string_view fileName);
