// The main dialog's states and buttons, and the option dialog with its checks
// and questions, up to the copy.
#include "installer/installer_run.h"

#include <sys/stat.h>

#include <cstdlib>

#include "graphics/bmp.h"
#include "graphics/surface.h"
#include "installer/file_list.h"
#include "installer/finish_install.h"
#include "installer/install_copy.h"
#include "installer/install_settings.h"
#include "installer/installer_record.h"
#include "installer/shortcut.h"
#include "installer/uninstall.h"
#include "platform/encoding.h"
#include "platform/process_launch.h"
#include "platform/settings_text.h"

namespace {

// stat follows links, so a link to a folder counts as one. A path that cannot be examined is
// reported as no folder.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/mnt/cd/setup" gives "/mnt/cd/". Without a slash, rfind's npos plus 1 wraps to 0 and the result
// is empty.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// A relative or missing HOME falls back to /tmp, which keeps the suggestion absolute as
// AcceptFolder demands. With HOME "/home/a" and bland "Foo" the result is "/home/a/Games/Foo/";
// the folder named after the title is added later.
std::string DefaultInstallLocation(const Installer& installer) {
  const char* home = std::getenv("HOME");
  const std::string base = home && home[0] == '/' ? std::string(home) : std::string("/tmp");
  return base + (base.back() == '/' ? "" : "/") + "Games/" + SafeFileName(installer.settings.bland) + "/";
}

// The comment is optional: a missing file leaves the field empty instead of ending the installer.
std::string ReadComment(const Installer& installer) {
  std::string bytes;
  if (!ReadWholeFile(installer.paths.workingFolder + "comment.txt", bytes)) return {};
  return SettingsBytesAsUtf8(std::move(bytes), 50000);
}

// A line's index is also the number of its file list, and RunOptionDialog stores that index as the
// option. The loop therefore stops at the first gap: with lists 0, 1 and 3 present, only 0 and 1
// are offered.
std::vector<std::string> OptionLines(const Installer& installer) {
  std::vector<std::string> lines;
  for (int n = 0; n <= 9; ++n) {
    const std::string name = "filelist" + std::to_string(n) + ".txt";
    std::string text;
    if (!ReadSettingsFile(installer.paths.workingFolder + name, 65535, text)) {
      if (n == 0) ThrowInstallerError("filelist0.txtがありません。");
      break;
    }
    const FileList list = ParseFileList(text);
    lines.push_back(list.optionName + " (" + std::to_string(list.sizeMb) + "Mb必要)");
  }
  return lines;
}

// The checks and questions of "インストール開始"; false stays in the dialog.
bool AcceptFolder(Installer& installer, const std::string& field) {
  InstallerDialogs& dialogs = installer.dialogs;
  if (field.empty() || field[0] != '/') {
    dialogs.ask("インストールエラー", "インストール先は絶対パスで指定してください。", QuestionKind::Ok);
    return false;
  }
  // "/games" and "/games/" both lead to "/games/<title>/". The title passes through SafeFileName,
  // so it adds exactly one level below the chosen folder.
  const std::string parent = field.back() == '/' ? field : field + "/";
  const std::string folder = parent + SafeFileName(installer.settings.title) + "/";
  if (!IsFolder(folder)) {
    if (dialogs.ask("インストールフォルダ作成確認",
                    "フォルダ\"" + folder + "\"を作成します。よろしいですか？",
                    QuestionKind::YesNo) != QuestionAnswer::Yes)
      return false;
    if (!CreateFolders(folder)) {
      dialogs.ask("インストールエラー", "フォルダ\"" + folder + "\"の作成に失敗しました。", QuestionKind::Ok);
      return false;
    }
  } else if (dialogs.ask("インストールフォルダ確認",
                         "フォルダ\"" + folder + "にインストールします。よろしいですか？",
                         QuestionKind::YesNo) != QuestionAnswer::Yes) {
    return false;
  }
  // Stored only after every question was accepted, because RollBackInstallation later looks for
  // its log in this folder.
  installer.paths.installFolder = folder;
  return true;
}

} // namespace

std::string MountPointOf(const std::string& path) {
  std::string current = path;
  // Trailing slashes would make the first parent below the same folder again; a lone "/" is kept.
  while (current.size() > 1 && current.back() == '/')
    current.pop_back();
  struct stat st {};
  if (stat(current.c_str(), &st) != 0) return "/";
  const dev_t device = st.st_dev;
  // Climbs one parent at a time until the device number changes. If "/media/cd/game" and
  // "/media/cd" are on one device and "/media" is on another, the result is "/media/cd/". A parent
  // that cannot be examined ends the climb in the same way.
  for (;;) {
    const size_t slash = current.rfind('/');
    if (slash == std::string::npos || current == "/") return "/";
    const std::string parent = slash == 0 ? "/" : current.substr(0, slash);
    struct stat up {};
    if (stat(parent.c_str(), &up) != 0 || up.st_dev != device) return current + "/";
    if (parent == "/") return "/";
    current = parent;
  }
}

void SetSourcePaths(Installer& installer, const std::string& sourceProgram, const std::string& discRoot) {
  InstallerPaths& paths = installer.paths;
  paths.sourceProgram = sourceProgram;
  paths.sourceFolder = FolderOf(sourceProgram);
  // Settings and file lists are read beside the source program, whatever the process's current
  // directory is.
  paths.workingFolder = paths.sourceFolder;
  if (discRoot.empty()) {
    paths.sourceRoot = MountPointOf(paths.sourceFolder);
  } else {
    paths.sourceRoot = discRoot.back() == '/' ? discRoot : discRoot + "/";
  }
  paths.applicationsFolder = ApplicationsFolder();
}

bool LoadInstallerPicture(const std::string& path, InstallerPicture& picture) {
  DibBitmap bmp;
  if (!LoadBmpFile(bmp, path) || bmp.width <= 0 || bmp.height <= 0) return false;
  if (bmp.bitCount != 24 && bmp.bitCount != 8) return false;
  picture.width = bmp.width;
  picture.height = bmp.height;
  // The zero fill matters: 8-bit pixels whose index lies beyond the palette are skipped below and
  // stay black.
  picture.rgb.assign(static_cast<size_t>(bmp.width) * bmp.height * 3, 0);
  const uint8_t* palette =
      bmp.block.size() > size_t(kInfoHeaderBytes) ? bmp.block.data() + kInfoHeaderBytes : nullptr;
  // The palette follows the info header in four-byte entries, so 64 bytes after the header make 16
  // entries and indices 0 to 15 are valid.
  const size_t paletteEntries = palette ? (bmp.block.size() - kInfoHeaderBytes) / 4 : 0;
  for (int y = 0; y < bmp.height; ++y) {
    // Bitmap rows are stored bottom-up while the picture is top-down: with height 3, output row 0
    // reads stored row 2. The stride is used for the source because stored rows may be padded.
    const uint8_t* row = bmp.pixels.data() + static_cast<size_t>(bmp.height - 1 - y) * bmp.stride;
    uint8_t* out = picture.rgb.data() + static_cast<size_t>(y) * bmp.width * 3;
    for (int x = 0; x < bmp.width; ++x, out += 3) {
      const uint8_t* bgr = nullptr;
      if (bmp.bitCount == 24) {
        bgr = row + x * 3;
      } else if (row[x] < paletteEntries) {
        bgr = palette + row[x] * 4;
      } else {
        continue;
      }
      // Both palette entries and 24-bit pixels hold blue, green, red; the picture wants red first.
      out[0] = bgr[2], out[1] = bgr[1], out[2] = bgr[0];
    }
  }
  return true;
}

bool RunOptionDialog(Installer& installer) {
  OptionDialogView view;
  view.title = installer.settings.caption + "のインストール";
  view.folder = DefaultInstallLocation(installer);
  view.comment = ReadComment(installer);
  view.options = OptionLines(installer);
  view.selected = 0;
  for (;;) {
    if (installer.dialogs.optionDialog(view) == OptionDialogAction::Close) return false;
    // An index out of range falls back to the first option, which exists because OptionLines
    // throws when filelist0.txt is missing.
    if (view.selected < 0 || view.selected >= static_cast<int>(view.options.size())) view.selected = 0;
    // A refusal reopens the dialog with the same view, so the player's folder and selection are
    // kept.
    if (AcceptFolder(installer, view.folder)) break;
  }
  installer.option = view.selected;
  // A fault or a cancelled copy undoes what the log holds, so nothing is left half installed.
  try {
    if (!InstallSelectedOption(installer, installer.option)) {
      RollBackInstallation(installer);
      // This throw is caught just below, where a second rollback returns early if the first one
      // removed the log.
      ThrowInstallerError("ファイルのコピーが正常に行われませんでした。");
    }
    FinishInstallation(installer);
  } catch (const FatalInstallerError&) {
    // Once installed has become true, a later fault leaves the files in place, as they then belong
    // to a finished installation.
    if (!installer.installed) RollBackInstallation(installer);
    throw;
  }
  return true;
}

// Both values come from the record, not from installer.paths, so a game installed in an earlier
// run can be started too.
bool LaunchGame(Installer& installer) {
  std::string folder, program;
  if (!ReadRecordValue(installer.gameKey, "gamedir", folder) ||
      !ReadRecordValue(installer.gameKey, "exepath", program))
    return false;
  return LaunchDetached(program, {}, folder);
}

InstallerEnd RunInstaller(Installer& installer) {
  ReadSettingsScript(installer);
  InstallerPicture picture;
  const bool havePicture = LoadInstallerPicture(installer.paths.workingFolder + "installer.bmp", picture);
  for (;;) {
    // Read again on every pass, so the buttons follow the record after an installation or
    // uninstallation whose result is not looked at here.
    installer.installed = IsInstalled(installer);
    MainDialogView view;
    view.caption = installer.settings.caption;
    view.picture = havePicture ? &picture : nullptr;
    view.installEnabled = !installer.installed;
    view.playEnabled = view.uninstallEnabled = installer.installed;
    switch (installer.dialogs.mainDialog(view)) {
    case MainDialogAction::Install:
      // The state is checked again because the dialog functions are replaceable and could return
      // the action of a disabled button.
      if (!installer.installed) RunOptionDialog(installer);
      break;
    case MainDialogAction::Play:
      if (installer.installed) {
        if (LaunchGame(installer)) return InstallerEnd::Launched;
        std::string program;
        // Read only to name the program in the message; afterwards the main dialog opens again.
        ReadRecordValue(installer.gameKey, "exepath", program);
        installer.dialogs.ask("エラー", "\"" + program + "\"を起動できません。", QuestionKind::Ok);
      }
      break;
    case MainDialogAction::Uninstall:
      if (installer.installed) Uninstall(installer);
      break;
    case MainDialogAction::Close: return InstallerEnd::Closed;
    }
  }
}
