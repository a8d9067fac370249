// After a completed copy: the shortcut, the record and the DirectX question.
#include "installer/finish_install.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "installer/install_copy.h"
#include "installer/installer_record.h"
#include "installer/shortcut.h"
#include "platform/atomic_file.h"

namespace {

// Starts the setup program in its folder and waits for it, keeping the dialogs alive.
void RunAndWait(Installer& installer, const std::string& program, const std::string& folder) {
  // If no child can be started the setup is skipped, and the installation still counts as
  // complete.
  const pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    if (chdir(folder.c_str()) == 0) execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    // Reached when the folder cannot be entered or the program cannot be started. _exit ends the
    // child without running the exit handlers or flushing the stdio buffers it shares in copy with
    // the installer.
    _exit(127);
  }
  int status = 0;
  // waitpid gives 0 while the child runs. Its process id or an error ends the loop.
  while (waitpid(child, &status, WNOHANG) == 0)
    installer.dialogs.sleep(50);
}

} // namespace

// Runs after InstallSelectedOption, which creates the log and sets the game program's path. A
// shortcut that cannot be made is just noted, but a record that cannot be written ends the
// installer before installed is set.
void FinishInstallation(Installer& installer) {
  const ShortcutPlaces places = ShortcutPlacesOf(installer);
  if (!places.entryPath.empty()) {
    // The ':' marks a folder line, as in CopyFolder. The entry's own path is logged after its file
    // has been written.
    AppendInstallLog(installer, ":" + places.captionFolder);
    AppendInstallLog(installer, ":" + places.makerFolder);
    const std::string text = DesktopEntryText(installer.settings.title, installer.paths.gameProgram,
                                              installer.paths.installFolder);
    if (CreateFolders(places.captionFolder) && WriteFileAtomically(places.entryPath, text).ok()) {
      AppendInstallLog(installer, places.entryPath);
    } else if (installer.notes) {
      std::fprintf(installer.notes, "orvn-install: the shortcut %s could not be made\n",
                   places.entryPath.c_str());
    }
  }
  if (!WriteInstallationRecord(installer))
    ThrowInstallerError("インストール情報をレジストリに書き込めませんでした。");
  installer.installed = true;

  const std::string setupFolder = installer.paths.sourceRoot + "DirectX/";
  const std::string setup = setupFolder + "dxsetup";
  struct stat st {};
  if (stat(setup.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      installer.dialogs.ask("DirectXインストール確認", "DirectXをインストールしますか？",
                            QuestionKind::YesNo) == QuestionAnswer::Yes)
    RunAndWait(installer, setup, setupFolder);
}
