// Copying an option's files from the distribution to the install folder. Every
// folder and file made is logged, one line each, as soon as it exists, so that
// the log can always undo what was done.
#include "installer/install_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "installer/file_list.h"
#include "installer/install_settings.h"

namespace {

constexpr size_t kCopyBlock = 0x100000;
const char kDiskFull[] = "ファイルが書き込めません。空き容量が足りません。";
const char kLogFailed[] = "インストールログが作れません。";

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// The name is appended directly, so installFolder has to end in '/'. The same holds for the source
// folders and for the folders given to CopyFolder.
std::string LogPath(const Installer& installer) { return installer.paths.installFolder + "instlog.txt"; }

// Empties the log of an earlier run. The install folder has to exist by now, because open creates
// the file but not its folder.
void CreateEmptyLog(const Installer& installer) {
  const int fd = open(LogPath(installer).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowInstallerError(kLogFailed);
  close(fd);
}

// Asks for the disc until its check file is there; false when the player gives up.
bool AskForDisc(Installer& installer, const FileListEntry& entry) {
  const std::string checkPath = installer.paths.sourceRoot + entry.checkFile;
  // The entries after a disc change read from the root of the disc, no longer from the folder that
  // held the file list.
  installer.paths.sourceFolder = installer.paths.sourceRoot;
  const std::string question =
      "ドライブ" + installer.paths.sourceRoot + "に「" + entry.discName + "」を入れてＯＫを押してください。";
  for (;;) {
    const QuestionAnswer answer = installer.dialogs.ask("ドライブ入替確認", question, QuestionKind::OkCancel);
    if (answer == QuestionAnswer::Ok || answer == QuestionAnswer::Yes) {
      if (Exists(checkPath)) return true;
      // OK without the check file on the disc asks the same question again. A refusal leads to the
      // second question, and any answer but Yes there returns to the disc request.
      continue;
    }
    if (installer.dialogs.ask("インストール中断確認", "インストールを中断しますか？", QuestionKind::YesNo) ==
        QuestionAnswer::Yes)
      return false;
  }
}

// Source files are made writable and readable; programs stay runnable.
void ClearAttributes(const std::string& destination, mode_t sourceMode) {
  // One execute bit of the source, whoever it is for, is enough: 0555 becomes 0755, and 0444
  // becomes 0644.
  const mode_t runnable = (sourceMode & 0111) ? 0755 : 0644;
  chmod(destination.c_str(), runnable);
}

} // namespace

// For "/a/b/" the levels tried are "/a" and "/a/b"; the search starts at 1 so that the root's
// slash is not taken for a level. On failure created is left untouched, and the folders made so
// far remain.
bool CreateFolders(const std::string& path, std::vector<std::string>* created) {
  if (path.empty()) return false;
  std::vector<std::string> made;
  size_t slash = path.find('/', 1);
  for (;;) {
    const std::string level = path.substr(0, slash);
    if (!level.empty() && !IsFolder(level)) {
      // A folder that appeared between the check and mkdir is accepted, but a file of that name is
      // a failure.
      if (mkdir(level.c_str(), 0755) != 0 && !(errno == EEXIST && IsFolder(level))) return false;
      made.push_back(level.back() == '/' ? level : level + "/");
    }
    if (slash == std::string::npos || slash + 1 >= path.size()) break;
    slash = path.find('/', slash + 1);
  }
  // Inner folders come first, which is the order in which they can be removed again.
  if (created) created->assign(made.rbegin(), made.rend());
  return true;
}

// There is no O_CREAT, so CreateEmptyLog must have run before. Opening and closing the file for
// each line hands every entry to the system before the next step begins, and a short write is
// fatal because the log would no longer match the disk.
void AppendInstallLog(const Installer& installer, const std::string& line) {
  const int fd = open(LogPath(installer).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) ThrowInstallerError(kLogFailed);
  const std::string bytes = line + "\n";
  const ssize_t written = write(fd, bytes.data(), bytes.size());
  const bool closed = close(fd) == 0;
  if (written != static_cast<ssize_t>(bytes.size()) || !closed) ThrowInstallerError(kLogFailed);
}

// Fails in two ways: a closed dialog or an unreadable source returns false, while a destination
// that cannot be written throws. The data goes to an atomic file that is committed after the last
// block, so the abandoned copies never reach the commit.
bool CopyFileWithProgress(Installer& installer, const std::string& source, const std::string& destination) {
  ProgressView view{source + " -> " + destination, 0};
  InstallerDialogs& dialogs = installer.dialogs;
  if (!dialogs.progress(view)) return false;
  // The copy starts on the dialog's 100 ms timer, once the dialog shows.
  dialogs.sleep(100);
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    dialogs.progressDone();
    return false;
  }
  struct stat st {};
  fstat(in, &st);
  const uint64_t length = static_cast<uint64_t>(st.st_size);
  AtomicFile out;
  if (!OpenAtomicFile(out, destination, installer.copyWrites)) {
    // The plain descriptor has no owner to close it, so it is closed by hand before each throw.
    close(in);
    ThrowInstallerError("コピー先ファイル\"" + destination + "\"が作れません。");
  }
  std::vector<uint8_t> block(kCopyBlock);
  uint64_t copied = 0;
  bool cancelled = false;
  for (;;) {
    dialogs.sleep(1);
    const ssize_t n = read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      cancelled = true; // an unreadable source fails the copy like a missing one
      break;
    }
    if (n == 0) break;
    if (!AppendToAtomicFile(out, block.data(), static_cast<size_t>(n))) {
      close(in);
      AbandonAtomicFile(out);
      ThrowInstallerError(kDiskFull);
    }
    copied += static_cast<uint64_t>(n);
    // With a 3 MB source the first block gives 33. The cap at 100 covers a file that grows while
    // it is read, and the test for 0 avoids a division by zero if a file reported as empty still
    // delivers bytes.
    view.percent = length == 0 ? 100 : static_cast<int>(std::min<uint64_t>(copied * 100 / length, 100));
    if (!dialogs.progress(view)) {
      cancelled = true;
      break;
    }
  }
  close(in);
  if (cancelled) {
    AbandonAtomicFile(out);
    dialogs.progressDone();
    return false;
  }
  if (!CommitAtomicFile(out).ok()) ThrowInstallerError(kDiskFull);
  view.percent = 100;
  dialogs.progress(view);
  dialogs.progressDone();
  // Needs the committed file, as the destination's name is what chmod changes. The mode comes from
  // the source's fstat above.
  ClearAttributes(destination, st.st_mode);
  return true;
}

// The source is listed in full before the destination is touched, so a subfolder in it stops the
// copy before any folder or file of this entry is made.
bool CopyFolder(Installer& installer, const std::string& destination, const std::string& source) {
  DIR* folder = opendir(source.c_str());
  if (!folder) ThrowInstallerError("コピー元フォルダ\"" + source + "\"にアクセス出来ません。");
  std::vector<std::string> files;
  bool subfolder = false;
  while (const dirent* e = readdir(folder)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (stat((source + name).c_str(), &st) != 0) continue; // a dangling link has nothing to copy
    if (S_ISDIR(st.st_mode)) subfolder = true;
    if (S_ISREG(st.st_mode)) files.push_back(name);
  }
  closedir(folder);
  if (subfolder)
    ThrowInstallerError(
        "コピー元フォルダにサブフォルダがあります。サブフォルダのコピーはサポートしていません。");
  // readdir promises no order; sorting makes the copies and the log lines come in the same order
  // each time.
  std::sort(files.begin(), files.end());

  // A folder that was already there gets no log line, so the log names just the folders this
  // installation made.
  if (!IsFolder(destination)) {
    std::vector<std::string> created;
    if (!CreateFolders(destination, &created))
      ThrowInstallerError("フォルダ\"" + destination + "\"の作成に失敗しました。");
    for (const std::string& made : created)
      AppendInstallLog(installer, ":" + made);
  }
  for (const std::string& name : files) {
    if (!CopyFileWithProgress(installer, source + name, destination + name)) return false;
    // Logged after the copy has succeeded. When a later file is cancelled, the files before it
    // stay on disk and in the log.
    AppendInstallLog(installer, destination + name);
  }
  return true;
}

// The list is read and parsed before the log is emptied, so a faulty list leaves an earlier log as
// it was. gameProgram is set here for FinishInstallation.
bool InstallSelectedOption(Installer& installer, int option) {
  InstallerPaths& paths = installer.paths;
  const std::string listPath = paths.sourceFolder + "filelist" + std::to_string(option) + ".txt";
  std::string text;
  if (!ReadSettingsFile(listPath, 65535, text)) ThrowInstallerError("\"" + listPath + "\"が開けません。");
  const FileList list = ParseFileList(text);
  CreateEmptyLog(installer);
  paths.gameProgram = paths.installFolder + list.program;
  for (const FileListEntry& entry : list.entries) {
    if (entry.discChange) {
      if (!AskForDisc(installer, entry)) return false;
      continue;
    }
    // sourceFolder is read afresh for each entry because AskForDisc may have changed it.
    const std::string source =
        entry.from.empty() ? paths.sourceFolder : paths.sourceFolder + entry.from + "/";
    const std::string destination =
        entry.to.empty() ? paths.installFolder : paths.installFolder + entry.to + "/";
    if (!CopyFolder(installer, destination, source)) return false;
  }
  return true;
}
