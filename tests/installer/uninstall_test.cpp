// Uninstalling by the log: what goes, what stays (the player's files, folders
// still in use, anything outside the installation), and the failure path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "installer/installer_record.h"
#include "installer/installer_run.h"
#include "installer/uninstall.h"
#include "installer_fixture.h"
#include "platform/registry_file.h"

namespace {

// Runs the uninstaller against a real installation in the sandbox. Before each test the fixture
// installs the second option of the demo disc through the scripted dialogs, then forgets the
// questions asked so far, so that a test sees only those of the uninstall. A test queues its
// answers, changes the log, the record or the files around them, calls Uninstall and compares the
// remaining files, the registry text and the dialogs shown.
class UninstallTest : public ::testing::Test {
protected:
  InstallerSandbox box;
  ScriptedDialogs script;
  Installer installer;
  std::string folder;

  void SetUp() override {
    // The disc has to be written first, since PrepareInstaller reads its install.txt.
    WriteTwoOptionDisc(box);
    PrepareInstaller(installer, box, script);
    // The player picks "Games/Brand/" and the game lands in "demo/" below it, named by the title
    // setting.
    folder = box.home + "Games/Brand/demo/";
    script.optionSteps.push_back(StartWith(1, box.home + "Games/Brand/"));
    // This answer is meant for the installation; one left in the queue would be taken by the
    // uninstall's first question.
    script.answers.push_back(QuestionAnswer::Yes);
    ASSERT_TRUE(RunOptionDialog(installer));
    script.asked.clear();
  }
  bool Recorded() { return IsInstalled(installer); }
};

TEST_F(UninstallTest, RemovesLoggedItemsAndTheRecordAndKeepsForeignFiles) {
  box.write("home/Games/Brand/demo/save1.dat", "the player's save");
  box.write("data/applications/Maker/Other Game/other.desktop", "another game of the maker");
  // Another key of the same brand keeps the parent key.
  ASSERT_TRUE(WriteRegistryValue("software\\Brand\\other", "exepath", "/x"));
  script.answers.push_back(QuestionAnswer::Yes);
  EXPECT_EQ(Uninstall(installer), UninstallResult::Done);
  EXPECT_EQ(script.asked.front().first, "アンインストールの確認");
  EXPECT_EQ(script.asked.front().second, "Demo Gameをアンインストールします。よろしいですか？");
  EXPECT_EQ(script.asked.back(), std::make_pair(std::string("アンインストール完了確認"),
                                                std::string("アンインストールしました。")));
  // The list is exact, so it also proves that instlog.txt is gone. The save was never logged, and
  // it keeps both folders above it in place.
  EXPECT_EQ(box.files("home/Games"),
            (std::vector<std::string>{"Brand/", "Brand/demo/", "Brand/demo/save1.dat"}));
  EXPECT_EQ(box.files("data/applications"),
            (std::vector<std::string>{"Maker/", "Maker/Other Game/", "Maker/Other Game/other.desktop"}));
  EXPECT_FALSE(Recorded());
  const std::string registry = box.registryText();
  EXPECT_EQ(registry.find("software\\Brand\\demo"), std::string::npos) << registry;
  EXPECT_NE(registry.find("[HKEY_CURRENT_USER\\software\\Brand\\other]"), std::string::npos) << registry;
}

TEST_F(UninstallTest, EmptyKeysAndShortcutFoldersGoWithTheLastGame) {
  script.answers.push_back(QuestionAnswer::Yes);
  EXPECT_EQ(Uninstall(installer), UninstallResult::Done);
  EXPECT_FALSE(box.exists("data/applications/Maker"));
  // Only the header line is left: with no other game under the brand, the parent key goes along
  // with the game's key.
  EXPECT_EQ(box.registryText(), "REGEDIT4\n");
}

TEST_F(UninstallTest, DeclinedDoesNothing) {
  script.answers.push_back(QuestionAnswer::No);
  EXPECT_EQ(Uninstall(installer), UninstallResult::Declined);
  EXPECT_TRUE(box.exists("home/Games/Brand/demo/run.sh"));
  EXPECT_TRUE(Recorded());
}

TEST_F(UninstallTest, AnUnreadableLogOffersToDeleteTheRecord) {
  // No has to come before Yes: it leaves the record in place, so the second round still has an
  // installation to uninstall.
  for (QuestionAnswer deleteRecord : {QuestionAnswer::No, QuestionAnswer::Yes}) {
    SCOPED_TRACE(deleteRecord == QuestionAnswer::Yes ? "yes" : "no");
    std::filesystem::remove(folder + "instlog.txt");
    script.asked.clear();
    // Two answers serve three dialogs, because the message about the unreadable log is of the kind
    // Ok and takes none from the queue.
    script.answers = {QuestionAnswer::Yes, deleteRecord};
    EXPECT_EQ(Uninstall(installer), UninstallResult::Failed);
    ASSERT_EQ(script.asked.size(), 3u);
    EXPECT_EQ(script.asked[1], std::make_pair(std::string("インストールログ読込失敗"),
                                              std::string("インストールログが読めません。")));
    EXPECT_EQ(script.asked[2].first, "アンインストール失敗");
    EXPECT_EQ(script.asked[2].second,
              "アンインストールに失敗しました。レジストリのインストール情報を削除しますか？");
    EXPECT_EQ(Recorded(), deleteRecord == QuestionAnswer::No);
    EXPECT_TRUE(box.exists("home/Games/Brand/demo/run.sh")) << "nothing is removed without the log";
  }
}

TEST_F(UninstallTest, LogLinesOutsideTheInstallationAreSkipped) {
  box.write("victim/keep.txt", "not the installer's");
  box.write("victim/folder/inner.txt", "");
  // The folder is empty so that a plain folder removal would succeed if it were tried; its
  // survival therefore shows that the line was skipped.
  std::filesystem::create_directories(box.root + "victim/emptyfolder");
  // A link inside the install folder that leads outside it.
  ASSERT_EQ(symlink((box.root + "victim").c_str(), (folder + "escape").c_str()), 0);
  std::string log = box.read("home/Games/Brand/demo/instlog.txt");
  log += box.root + "victim/keep.txt\n";
  // Four steps up from demo/ pass Brand, Games and home and arrive at the sandbox root, so this
  // names the same victim file by a path that begins with the install folder.
  log += folder + "../../../../victim/keep.txt\n";
  log += folder + "escape/keep.txt\n";
  log += "relative/path.txt\n";
  // A leading ":" marks a folder line; lines without it name files.
  log += ":" + box.root + "victim/emptyfolder/\n";
  log += ":" + folder + "escape/emptyfolder/\n";
  log += ":" + folder + "\n";
  box.write("home/Games/Brand/demo/instlog.txt", log);
  std::string notes;
  char* buffer = nullptr;
  size_t size = 0;
  installer.notes = open_memstream(&buffer, &size);
  script.answers.push_back(QuestionAnswer::Yes);
  EXPECT_EQ(Uninstall(installer), UninstallResult::Done);
  // The stream must be closed before its buffer and size are read, as only a flush or close makes
  // them valid. The buffer belongs to the test, which frees it after copying.
  std::fclose(installer.notes);
  notes.assign(buffer, size);
  free(buffer);
  EXPECT_EQ(box.read("victim/keep.txt"), "not the installer's");
  EXPECT_TRUE(box.exists("victim/emptyfolder"));
  EXPECT_FALSE(box.exists("home/Games/Brand/demo/run.sh"));
  EXPECT_TRUE(box.exists("home/Games/Brand/demo")) << "the install folder itself is never removed";
  for (const std::string& skipped :
       {box.root + "victim/keep.txt", folder + "escape/keep.txt", std::string("relative/path.txt"),
        ":" + box.root + "victim/emptyfolder/"})
    EXPECT_NE(notes.find("skipped a log line outside the installation: " + skipped + "\n"), std::string::npos)
        << skipped << "\n"
        << notes;
}

TEST_F(UninstallTest, ARecordPointingAtTheRootRemovesNothingAndFails) {
  // Only the recorded folder is changed; the installed files and their log stay where they were,
  // so the checks below can show that none of them was touched.
  ASSERT_TRUE(WriteRegistryValue("software\\Brand\\demo", "gamedir", "/"));
  script.answers = {QuestionAnswer::Yes, QuestionAnswer::No};
  EXPECT_EQ(Uninstall(installer), UninstallResult::Failed);
  EXPECT_EQ(script.asked.back().first, "アンインストール失敗");
  EXPECT_TRUE(Recorded());
  EXPECT_TRUE(box.exists("home/Games/Brand/demo/run.sh"));
}

TEST_F(UninstallTest, RemovesWhatALogNamesInsideTheInstallationOnly) {
  // A log naming the installer's own files only is all that is ever removed.
  const int skipped =
      RemoveLoggedItems(installer, folder, ":" + folder + "extras/\n" + folder + "extras/notes.txt\n");
  EXPECT_EQ(skipped, 0);
  EXPECT_FALSE(box.exists("home/Games/Brand/demo/extras"));
  EXPECT_TRUE(box.exists("home/Games/Brand/demo/run.sh"));
  EXPECT_EQ(RemoveLoggedItems(installer, "/", "/etc/hostname\n"), -1)
      << "never with the root as install folder";
}

} // namespace
