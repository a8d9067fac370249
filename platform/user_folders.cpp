// Finds the player's pictures folder the way the desktop's file dialogs do,
// and names screenshots by the time they were taken.
#include "platform/user_folders.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/regular_file.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a folder counts as one.
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithSlash(std::string path) {
  // An empty path stays empty; with a slash added it would name the root folder.
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs text ("$HOME/..." or an absolute path).
std::string PicturesEntry(const std::string& text, const std::string& home) {
  const std::string key = "XDG_PICTURES_DIR=\"";
  size_t at = 0;
  while ((at = text.find(key, at)) != std::string::npos) {
    // The key counts only at the start of a line, so an entry commented out with "#" is passed
    // over and the search goes on.
    if (at == 0 || text[at - 1] == '\n') {
      const size_t start = at + key.size(), end = text.find('"', start);
      if (end == std::string::npos) return "";
      std::string value = text.substr(start, end - start);
      // With home "/home/a", "$HOME/Bilder" becomes "/home/a/Bilder"; 5 is the length of "$HOME".
      if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
      return value.empty() || value[0] != '/' ? "" : value;
    }
    at += key.size();
  }
  return "";
}

} // namespace

std::string PicturesFolder() {
  const char* homeValue = std::getenv("HOME");
  const std::string home = homeValue ? homeValue : "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty XDG_CONFIG_HOME counts as unset.
  const std::string configFolder = config && *config ? config : home.empty() ? "" : home + "/.config";
  std::string text;
  std::string folder;
  if (!configFolder.empty() &&
      ReadRegularFile(configFolder + "/user-dirs.dirs", 64 * 1024, text) == FileRead::Ok)
    folder = PicturesEntry(text, home);
  else if (!home.empty())
    folder = home + "/Pictures";
  // Both sides get the slash, so "$HOME" and "$HOME/" alike are recognised as the home folder.
  if (WithSlash(folder) == WithSlash(home) || !IsFolder(folder)) return "";
  return WithSlash(folder);
}

// The folder must end in '/', as PicturesFolder returns it, because the name is appended directly.
// Names have one-second resolution: a second screenshot within the same second gets "-2".
std::string NewScreenshotName(const std::string& folder) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "orvn-%Y-%m-%d-%H%M%S", &local);
  std::string name = std::string(stamp) + ".png";
  struct stat info {};
  for (int n = 2; stat((folder + name).c_str(), &info) == 0 && n < 1000; ++n)
    name = std::string(stamp) + "-" + std::to_string(n) + ".png";
  return name;
}
