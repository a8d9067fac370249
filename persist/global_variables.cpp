// The global variables and their file "gloval.sav".
#include "persist/global_variables.h"

#include "core/engine.h"
#include "persist/persist_bytes.h"
#include "persist/persistence.h"
#include "platform/confined_write.h"
#include "platform/file_resolver.h"
#include "persist/player_folder.h"

namespace {
constexpr const char* kGlobalsFile = "gloval.sav";
// Far beyond what 3896 numbers and strings take; a larger file is read only so far.
constexpr size_t kMaxGlobalsFileBytes = size_t{64} << 20;
} // namespace

std::string GlobalVariablesImage(const Variables& vars) {
  size_t size = 0;
  for (int n = kLocalVariableCount; n < kVariableCount; ++n)
    size += 5 + vars.strings[n].size();
  // Built whole, however long the strings are: nothing is cut to fit a buffer.
  std::string image;
  image.reserve(size);
  for (int n = kLocalVariableCount; n < kVariableCount; ++n) {
    AppendInt32(image, vars.numbers[n]);
    AppendCString(image, vars.strings[n]);
  }
  return image;
}

void ApplyGlobalVariablesImage(Variables& vars, std::string_view image) {
  ByteReader reader{image};
  for (int n = kLocalVariableCount; n < kVariableCount; ++n) {
    vars.numbers[n] = ReadInt32(reader);
    vars.strings[n].assign(ReadCString(reader));
  }
}

void LoadGlobalVariables(Engine& engine) {
  std::string image;
  const std::string path = ResolveGameFile(PlayerFolder(engine), kGlobalsFile);
  // A missing file clears them all, as an empty one does.
  if (!path.empty()) ReadFileHead(path, kMaxGlobalsFileBytes, image);
  ApplyGlobalVariablesImage(engine.vars, image);
}

void WriteGlobalVariables(Engine& engine) {
  if (!engine.persistenceSettings.globalsEnabled) return;
  WriteGameFile(PlayerFolder(engine), kGlobalsFile, GlobalVariablesImage(engine.vars));
}
