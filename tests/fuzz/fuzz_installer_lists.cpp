// Fuzz target: the installer's settings texts. The bytes are read as
// "install.txt" and as a file list would be (the encoding guess, the cut at
// a character), then looked up for the four settings and parsed as a list, whose paths
// must all stay inside their folders.
// A fault in the text ends the installer through its one error, which is
// expected here; anything else aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "installer/file_list.h"
#include "installer/install_settings.h"

namespace {

// A path of a parsed list stays inside its folder: relative, with '/' only,
// and no ".." among its parts.
void CheckInside(const std::string& path) {
  if (!path.empty() && path[0] == '/') std::abort();
  if (path.find('\\') != std::string::npos) std::abort();
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") std::abort();
    start = end + 1;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = SettingsBytesAsUtf8(std::string(reinterpret_cast<const char*>(data), size), 65535);
  for (const char* key : {"caption", "maker", "title", "bland"}) {
    try {
      FindSetting(text, key);
    } catch (const FatalInstallerError&) {
    }
  }
  try {
    const FileList list = ParseFileList(text);
    CheckInside(list.program);
    for (const FileListEntry& entry : list.entries) {
      CheckInside(entry.from);
      CheckInside(entry.to);
      CheckInside(entry.checkFile);
    }
  } catch (const FatalInstallerError&) {
  }
  return 0;
}
