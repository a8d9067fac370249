// The uninstallation: the log replayed (files, then folders), then the record.
// A log is a plain text anyone can edit, so every line is checked to lie inside
// the installation (the install folder, the shortcut's folders) after links
// are resolved; anything else is left alone.
#include "installer/uninstall.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "installer/installer_record.h"
#include "installer/shortcut.h"
#include "platform/settings_text.h"

namespace {

// The resolved path of an existing folder, with a trailing '/'; empty when it cannot be resolved.
std::string RealFolder(const std::string& path) {
  char resolved[PATH_MAX];
  // realpath fails for a path that does not exist, so callers can read an empty result as already
  // gone.
  if (path.empty() || !realpath(path.c_str(), resolved)) return {};
  std::string out = resolved;
  if (out.back() != '/') out += '/';
  return out;
}

// Compares whole components: "/a/../b" matches, "/a/..b" does not. When no slash is left, the end
// of the text closes the last component.
bool HasDotDot(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end - start == 2 && path.compare(start, 2, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// Both arguments must be resolved and end with '/', otherwise "/g/Foo" would also cover
// "/g/Foobar". A folder counts as below itself, and an empty folder covers nothing.
bool Below(const std::string& folder, const std::string& path) {
  return !folder.empty() && path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0;
}

// Resolved once before anything is deleted, because realpath would fail on these folders after
// their removal. An empty field permits nothing.
struct AllowedPlaces {
  std::string installFolder; // resolved
  std::string makerFolder;   // resolved, or empty
  std::string captionFolder; // resolved, or empty
};

// Accepts both LF and CRLF endings. Empty lines are dropped, which lets the caller use line[0] and
// line.back() without a check.
std::vector<std::string> LogLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

void Note(const Installer& installer, const std::string& line) {
  if (installer.notes)
    std::fprintf(installer.notes, "orvn-install: skipped a log line outside the installation: %s\n",
                 line.c_str());
}

} // namespace

int RemoveLoggedItems(const Installer& installer, const std::string& installFolder,
                      const std::string& logText) {
  AllowedPlaces allowed;
  allowed.installFolder = RealFolder(installFolder);
  const ShortcutPlaces shortcut = ShortcutPlacesOf(installer);
  allowed.makerFolder = RealFolder(shortcut.makerFolder);
  allowed.captionFolder = RealFolder(shortcut.captionFolder);
  // With "/" as install folder, every absolute path would pass the Below test.
  if (allowed.installFolder.empty() || allowed.installFolder == "/") return -1;
  const std::vector<std::string> lines = LogLines(logText);
  int skipped = 0;
  // Files first.
  for (const std::string& line : lines) {
    // A leading ':' marks a folder. Those wait for the second pass, since rmdir removes only empty
    // folders.
    if (line[0] == ':') continue;
    if (line[0] != '/' || HasDotDot(line) || line.back() == '/') {
      Note(installer, line), ++skipped;
      continue;
    }
    const size_t slash = line.rfind('/');
    // Only the parent is resolved, not the file itself: if the last component is a link, unlink
    // removes the link and not its target.
    const std::string parent = RealFolder(line.substr(0, slash + 1));
    if (parent.empty()) continue; // already gone
    // Inside the install folder any depth is accepted, but shortcut files must lie directly in the
    // caption folder.
    const bool inside = Below(allowed.installFolder, parent) ||
                        (!allowed.captionFolder.empty() && parent == allowed.captionFolder);
    if (!inside) {
      Note(installer, line), ++skipped;
      continue;
    }
    // The result is ignored, so a file that cannot be deleted is not counted as skipped; its
    // folder then stays as well.
    unlink((parent + line.substr(slash + 1)).c_str());
  }
  // Then the folders, in log order.
  for (const std::string& line : lines) {
    // Log order matters here: an inner folder has to be listed before its parent, or the parent is
    // still occupied when its turn comes.
    if (line[0] != ':') continue;
    const std::string path = line.substr(1);
    if (path.empty() || path[0] != '/' || HasDotDot(path)) {
      Note(installer, line), ++skipped;
      continue;
    }
    const std::string folder = RealFolder(path);
    if (folder.empty()) continue;
    // The install folder itself is refused and counted as skipped. Since folder is not empty here,
    // an unresolved maker or caption folder cannot match it.
    const bool inside = (Below(allowed.installFolder, folder) && folder != allowed.installFolder) ||
                        folder == allowed.makerFolder || folder == allowed.captionFolder;
    if (!inside) {
      Note(installer, line), ++skipped;
      continue;
    }
    rmdir(folder.c_str()); // a folder that is not empty stays
  }
  return skipped;
}

void RollBackInstallation(const Installer& installer) {
  const std::string log = installer.paths.installFolder + "instlog.txt";
  std::string text;
  // Without a readable log there is nothing to undo, which also makes a repeated call harmless.
  if (!ReadWholeFile(log, text)) return;
  RemoveLoggedItems(installer, installer.paths.installFolder, text);
  unlink(log.c_str());
}

UninstallResult Uninstall(Installer& installer) {
  InstallerDialogs& dialogs = installer.dialogs;
  if (dialogs.ask("アンインストールの確認",
                  installer.settings.caption + "をアンインストールします。よろしいですか？",
                  QuestionKind::YesNo) != QuestionAnswer::Yes)
    return UninstallResult::Declined;
  std::string folder;
  std::string text;
  // The order of the tests matters: folder[0] is looked at only once the value is known to be
  // non-empty.
  const bool readable = ReadRecordValue(installer.gameKey, "gamedir", folder) && !folder.empty() &&
                        folder[0] == '/' && ReadWholeFile(folder + "instlog.txt", text);
  if (readable) {
    if (folder.back() != '/') folder += '/';
    // An install folder that cannot be trusted (the root, or gone) removes nothing and fails.
    if (RemoveLoggedItems(installer, folder, text) >= 0 && DeleteInstallationRecord(installer)) {
      // The log goes after the record, so it is still there when deleting the record fails.
      unlink((folder + "instlog.txt").c_str());
      installer.installed = false;
      dialogs.ask("アンインストール完了確認", "アンインストールしました。", QuestionKind::Ok);
      return UninstallResult::Done;
    }
  } else {
    dialogs.ask("インストールログ読込失敗", "インストールログが読めません。", QuestionKind::Ok);
  }
  // Reached by an unreadable log, a refused install folder or a failed deletion of the record. Yes
  // clears the record even though files may remain, which enables installing again.
  if (dialogs.ask("アンインストール失敗",
                  "アンインストールに失敗しました。レジストリのインストール情報を削除しますか？",
                  QuestionKind::YesNo) == QuestionAnswer::Yes) {
    DeleteInstallationRecord(installer);
    // Asks the registry again instead of assuming success, as the deletion may have failed.
    installer.installed = IsInstalled(installer);
  }
  return UninstallResult::Failed;
}
