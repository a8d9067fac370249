// Reads and writes orvn-settings.ini: "[window]" and "scale=N", written
// whole through the atomic writer so that a crash never leaves half a file.
#include "app/window_settings.h"

#include <cstdlib>
#include <sstream>

#include "platform/atomic_file.h"
#include "platform/confined_write.h"
#include "platform/regular_file.h"

int ReadRememberedScale(const std::string& gameFolder) {
  std::string text;
  if (ReadRegularFile(gameFolder + kWindowSettingsFile, 4096, text) != FileRead::Ok) return 0;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("scale=", 0) != 0) continue;
    char* end = nullptr;
    const long scale = std::strtol(line.c_str() + 6, &end, 10);
    return *end == 0 && scale >= 1 && scale <= 16 ? int(scale) : 0;
  }
  return 0;
}

bool RememberScale(const std::string& gameFolder, int scale) {
  const std::string path = ConfinedGameFileForWriting(gameFolder, kWindowSettingsFile);
  if (path.empty()) return false;
  const std::string text = "[window]\nscale=" + std::to_string(scale) + "\n";
  return WriteFileAtomically(path, text, kConfinedWrite).ok();
}
