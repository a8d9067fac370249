// Where the shortcut goes and what it says.
#include "installer/shortcut.h"

#include <cstdlib>

namespace {

// The root becomes an empty string, so that appending "/applications/" does not produce a double
// slash.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path == "/" ? "" : path;
}

} // namespace

std::string ApplicationsFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative value is ignored like a missing one, and HOME decides instead.
  if (data && data[0] == '/') return WithoutTrailingSlashes(data) + "/applications/";
  const char* home = std::getenv("HOME");
  // The empty result makes ShortcutPlacesOf return empty places, which stands for no shortcut.
  if (!home || home[0] != '/') return {};
  return WithoutTrailingSlashes(home) + "/.local/share/applications/";
}

std::string SafeFileName(std::string name) {
  // Slashes are replaced before the dot names are tested: "../x" becomes ".._x", a single ordinary
  // name.
  for (char& c : name)
    if (c == '/') c = '_';
  if (name.empty() || name == "." || name == "..") return "_";
  return name;
}

// The folders nest, caption inside maker, so removal must take the caption folder first.
// RemoveLoggedItems recomputes these places from the settings, so a changed naming rule would make
// it skip shortcuts logged under the old one.
ShortcutPlaces ShortcutPlacesOf(const Installer& installer) {
  ShortcutPlaces places;
  const std::string& apps = installer.paths.applicationsFolder;
  if (apps.empty()) return places;
  places.makerFolder = apps + SafeFileName(installer.settings.maker) + "/";
  places.captionFolder = places.makerFolder + SafeFileName(installer.settings.caption) + "/";
  places.entryPath = places.captionFolder + SafeFileName(installer.settings.title) + ".desktop";
  return places;
}

namespace {

// A value of a desktop entry: backslash, newline, tab and return are escaped.
std::string EntryValue(const std::string& text) {
  // One pass over the input, so the backslashes added here are not escaped again.
  std::string out;
  for (char c : text) {
    switch (c) {
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\t': out += "\\t"; break;
    case '\r': out += "\\r"; break;
    default: out += c;
    }
  }
  return out;
}

// One argument of Exec, quoted: inside the quotes '"', '`', '$' and '\' take a
// backslash, and '%' is doubled, before the value escaping above.
std::string ExecArgument(const std::string& argument) {
  // Two layers of escaping apply. For a$b the loop yields "a\$b" with its quotes, and EntryValue
  // doubles the backslash to "a\\$b". A single backslash in the path thus ends up as four.
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return EntryValue(quoted);
}

} // namespace

std::string DesktopEntryText(const std::string& name, const std::string& program, const std::string& folder) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         EntryValue(name) +
         "\n"
         "Exec=" +
         ExecArgument(program) +
         "\n"
         "Path=" +
         EntryValue(folder) +
         "\n"
         "Terminal=false\n";
}
