// Resolve-and-check of the files a script writes or removes.
#include "platform/confined_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/file_resolver.h"

namespace fs = std::filesystem;

namespace {

// The path with every link resolved, or "" when it does not exist.
std::string RealPath(const std::string& path) {
  char* real = realpath(path.empty() ? "." : path.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  std::free(real);
  return out;
}

bool Within(const std::string& realFolder, const std::string& realPath) {
  if (realFolder.empty() || realPath.empty()) return false;
  if (realPath == realFolder) return true;
  const std::string prefix = realFolder == "/" ? realFolder : realFolder + "/";
  return realPath.compare(0, prefix.size(), prefix) == 0;
}

// The deepest folder of path that exists.
fs::path ExistingAncestor(fs::path path) {
  std::error_code ec;
  while (!path.empty() && !fs::exists(path, ec)) {
    fs::path up = path.parent_path();
    if (up == path) break;
    path = up;
  }
  return path.empty() ? fs::path(".") : path;
}

// The resolved folder and the name of the file that path names, when the
// folder lies inside the game folder.
bool ConfinedParts(const std::string& gameFolder, const fs::path& path, std::string& folder,
                   std::string& leaf) {
  leaf = path.filename().string();
  if (leaf.empty() || leaf == "." || leaf == "..") return false;
  folder = RealPath(path.has_parent_path() ? path.parent_path().string() : std::string("."));
  return Within(RealPath(gameFolder.empty() ? "." : gameFolder), folder);
}

} // namespace

std::string ConfinedGameFileForWriting(const std::string& gameFolder, std::string_view name,
                                       bool makeFolders) {
  if (!StaysInGameFolder(name)) return {};
  const fs::path path = GameFileForWriting(gameFolder, name);
  const std::string game = RealPath(gameFolder.empty() ? "." : gameFolder);
  if (makeFolders && path.has_parent_path()) {
    // Folders are made only below a part that is already inside.
    if (!Within(game, RealPath(ExistingAncestor(path.parent_path()).string()))) return {};
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
  }
  std::string folder, leaf;
  if (!ConfinedParts(gameFolder, path, folder, leaf)) return {};
  return (folder == "/" ? folder : folder + "/") + leaf;
}

bool RemoveConfinedGameFile(const std::string& gameFolder, std::string_view name) {
  if (!StaysInGameFolder(name)) return false;
  const std::string resolved = ResolveGameFile(gameFolder, name);
  if (resolved.empty()) return false;
  std::string folder, leaf;
  if (!ConfinedParts(gameFolder, resolved, folder, leaf)) return false;
  const std::string path = (folder == "/" ? folder : folder + "/") + leaf;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(path.c_str()) == 0;
}

AtomicWriteResult WriteGameFile(const std::string& gameFolder, std::string_view name, const void* data,
                                size_t size) {
  const std::string path = ConfinedGameFileForWriting(gameFolder, name);
  if (path.empty()) return AtomicWriteResult{AtomicWriteStep::Open, EACCES};
  return WriteFileAtomically(path, data, size, kConfinedWrite);
}
