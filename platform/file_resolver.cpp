/*
 * Maps file names written with either slash, in any ASCII case and in CP932 or UTF-8, to paths on
 * disk. Lookup goes from the exact spelling to a walk by components, then to the same walk on the
 * name converted to UTF-8. Writing starts with that lookup, so an existing file keeps its own
 * spelling. Lookup itself accepts absolute names and "..", so a caller that must stay inside the
 * folder checks the spelling first.
 */
#include "platform/file_resolver.h"

#include <filesystem>
#include <system_error>

#include "platform/ascii.h"
#include "platform/encoding.h"

namespace fs = std::filesystem;

namespace {

std::string Slashes(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

fs::path Base(const std::string& gameFolder, const std::string& name) {
  if (!name.empty() && name[0] == '/') return fs::path("/");
  return fs::path(gameFolder.empty() ? "." : gameFolder);
}

// Walks the components of name below base, matching each without regard to
// case; returns "" when a component has no match.
std::string ResolveByComponents(const fs::path& base, const std::string& name) {
  fs::path current = base;
  std::error_code ec;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    start = end + 1;
    // Skips what a leading, doubled or trailing slash leaves behind.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      current /= "..";
      continue;
    }
    fs::path exact = current / part;
    // An exact match wins over names that differ only in case, and spares the folder scan.
    if (fs::exists(exact, ec)) {
      current = exact;
      continue;
    }
    bool found = false;
    // A folder that cannot be listed sets ec and counts as no match.
    for (fs::directory_iterator it(current, ec), last; !ec && it != last; it.increment(ec)) {
      if (EqualsIgnoringAsciiCase(it->path().filename().string(), part)) {
        current = it->path();
        found = true;
        break;
      }
    }
    if (!found) return {};
  }
  return current.string();
}

}  // namespace

std::string ResolveGameFile(const std::string& gameFolder, std::string_view name) {
  if (name.empty()) return {};
  std::error_code ec;
  std::string plain = Slashes(name);
  fs::path base = Base(gameFolder, plain);
  fs::path direct = plain[0] == '/' ? fs::path(plain) : base / plain;
  if (fs::exists(direct, ec)) return direct.string();
  if (std::string found = ResolveByComponents(base, plain); !found.empty()) return found;
  std::string utf8 = Cp932ToUtf8(plain);
  // A plain ASCII name converts to itself, so a second walk would find nothing new.
  if (utf8 != plain) return ResolveByComponents(base, utf8);
  return {};
}

std::string GameFileForWriting(const std::string& gameFolder, std::string_view name) {
  if (std::string found = ResolveGameFile(gameFolder, name); !found.empty()) return found;
  // Converted before the slashes are replaced, since a backslash byte (0x5C) can be the second
  // half of a CP932 character.
  std::string utf8 = Slashes(Cp932ToUtf8(name));
  size_t slash = utf8.find_last_of('/');
  fs::path base = Base(gameFolder, utf8);
  if (slash == std::string::npos) return (base / utf8).string();
  // A new "SAVE/a.dat" goes into an existing "save"; without such a folder the path keeps the
  // given spelling.
  std::string folder = ResolveGameFile(gameFolder, utf8.substr(0, slash));
  if (folder.empty()) return (base / utf8).string();
  return (fs::path(folder) / utf8.substr(slash + 1)).string();
}

bool StaysInGameFolder(std::string_view name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  // Setting bit 0x20 lowers an ASCII letter ('C' 0x43 becomes 'c' 0x63), so one range test catches
  // "C:" and "c:".
  const char first = static_cast<char>(name[0] | 0x20);
  if (name.size() >= 2 && name[1] == ':' && first >= 'a' && first <= 'z') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    // Only a whole component counts: "a..b" passes, "a\..\b" does not.
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}
