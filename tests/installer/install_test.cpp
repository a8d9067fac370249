// Installing from a fixture disc into a temporary home: the option dialog's
// checks, the copy with its log, the record and the shortcut, disc changes,
// and the faults that must leave nothing half installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "installer/install_copy.h"
#include "installer/installer_record.h"
#include "installer/installer_run.h"
#include "installer_fixture.h"

namespace {

// Gives each test its own sandbox with a disc of two options, and an installer whose dialogs are
// answered from a script. A test queues steps and answers first, runs the installer, then reads
// what was asked and what lies on disk.
class InstallTest : public ::testing::Test {
public:
  InstallerSandbox box;
  ScriptedDialogs script;
  Installer installer;
  std::string folder; // the install folder the default steps choose

  void SetUp() override {
    WriteTwoOptionDisc(box);
    PrepareInstaller(installer, box, script);
    // The dialog is given the parent folder, and the installer adds "demo/" to it.
    folder = box.home + "Games/Brand/demo/";
  }
  // Runs the option dialog and the installation; the fatal message, or "" on success.
  std::string Install(int option) {
    // The step goes to the back and the answer to the front, so answers a test queued earlier
    // serve the questions that come later.
    script.optionSteps.push_back(StartWith(option, box.home + "Games/Brand/"));
    script.answers.push_front(QuestionAnswer::Yes); // create the folder, before the questions of the copy
    try {
      EXPECT_TRUE(RunOptionDialog(installer));
    } catch (const FatalInstallerError& e) {
      // A fatal error leaves RunOptionDialog as an exception. Handing back its text lets a test
      // compare success and failure with one EXPECT_EQ.
      return e.message;
    }
    return "";
  }
  std::string Record(const char* name) {
    std::string value;
    // "(none)" keeps a value that is absent apart from one that is recorded as empty.
    return ReadRecordValue("software\\Brand\\demo", name, value) ? value : "(none)";
  }
};

TEST_F(InstallTest, InstallsTheChosenOptionWithLogRecordAndShortcut) {
  ASSERT_EQ(Install(1), "");
  // The option dialog offered both lists with their sizes and the default place.
  ASSERT_EQ(script.optionViews.size(), 1u);
  EXPECT_EQ(script.optionViews[0].title, "Demo Gameのインストール");
  EXPECT_EQ(script.optionViews[0].options,
            (std::vector<std::string>{"Standard (3Mb必要)", "Full (5Mb必要)"}));
  EXPECT_EQ(script.optionViews[0].folder, box.home + "Games/Brand/");
  EXPECT_EQ(script.optionViews[0].comment, "Read me first.");

  EXPECT_EQ(box.files("home/Games/Brand/demo"),
            (std::vector<std::string>{"big.dat", "extras/", "extras/notes.txt", "instlog.txt", "run.sh",
                                      "small.txt"}));
  EXPECT_EQ(box.read("home/Games/Brand/demo/big.dat"), box.read("disc/game/big.dat"));
  struct stat st {};
  ASSERT_EQ(stat((folder + "run.sh").c_str(), &st), 0);
  // Masking with 0777 drops the file type bits, leaving the permissions alone.
  EXPECT_EQ(st.st_mode & 0777, 0755u) << "programs stay runnable";
  ASSERT_EQ(stat((folder + "small.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  const std::string apps = box.data + "applications/";
  // A leading ':' marks a folder. For the shortcut the inner folder is listed before the one that
  // holds it, and the log does not list itself.
  EXPECT_EQ(box.read("home/Games/Brand/demo/instlog.txt"),
            folder + "big.dat\n" + folder + "run.sh\n" + folder + "small.txt\n" + ":" + folder + "extras/\n" +
                folder + "extras/notes.txt\n" + ":" + apps + "Maker/Demo Game/\n" + ":" + apps + "Maker/\n" +
                apps + "Maker/Demo Game/demo.desktop\n");
  // The program path is quoted in Exec because an install folder may contain spaces. Path makes
  // the program start in its own folder.
  EXPECT_EQ(box.read("data/applications/Maker/Demo Game/demo.desktop"),
            "[Desktop Entry]\nType=Application\nName=demo\nExec=\"" + folder + "run.sh\"\nPath=" + folder +
                "\nTerminal=false\n");

  EXPECT_EQ(Record("exepath"), folder + "run.sh");
  EXPECT_EQ(Record("gamedir"), folder);
  EXPECT_EQ(Record("instdrv"), box.disc);
  EXPECT_EQ(Record("instopt"), "1");
  // The 2.5 MB file went in three 1 MB blocks.
  EXPECT_NE(std::find(script.percents.begin(), script.percents.end(), 41), script.percents.end());
  // If the file has 2500000 bytes and a block 1048576, one block is 41.9 percent and two are 83.8.
  // The shares are rounded down, hence 41 and 83.
  EXPECT_NE(std::find(script.percents.begin(), script.percents.end(), 83), script.percents.end());
}

TEST_F(InstallTest, RefusesRelativeFoldersAndStaysOnNo) {
  // The relative folder is refused with a message and the dialog stays open, so a second step is
  // needed to reach the question about creating the folder.
  script.optionSteps.push_back(StartWith(0, "Games/Brand/"));
  script.optionSteps.push_back(StartWith(0, box.home + "Games/"));
  script.answers.push_back(QuestionAnswer::No); // do not create the folder
  // Closing the dialog then cancels: nothing is made or recorded.
  EXPECT_FALSE(RunOptionDialog(installer));
  // The error message is recorded in asked just like a question, which is why there are two
  // entries.
  ASSERT_EQ(script.asked.size(), 2u);
  EXPECT_EQ(script.asked[0], std::make_pair(std::string("インストールエラー"),
                                            std::string("インストール先は絶対パスで指定してください。")));
  EXPECT_EQ(script.asked[1].first, "インストールフォルダ作成確認");
  EXPECT_EQ(script.asked[1].second, "フォルダ\"" + box.home + "Games/demo/\"を作成します。よろしいですか？");
  EXPECT_FALSE(box.exists("home/Games/demo"));
  EXPECT_EQ(Record("exepath"), "(none)");
}

TEST_F(InstallTest, AsksBeforeInstallingIntoAnExistingFolder) {
  // Writing a file creates the destination beforehand, so the installer asks a different question
  // from the one about creating a folder.
  box.write("home/Games/Brand/demo/savedata.dat", "player's");
  // The folder is given without a closing slash, yet the question below shows the path with
  // "/demo/" properly joined.
  script.optionSteps.push_back(StartWith(0, box.home + "Games/Brand"));
  script.answers.push_back(QuestionAnswer::Yes);
  ASSERT_TRUE(RunOptionDialog(installer));
  EXPECT_EQ(script.asked[0].first, "インストールフォルダ確認");
  EXPECT_EQ(script.asked[0].second, "フォルダ\"" + folder + "にインストールします。よろしいですか？");
  EXPECT_EQ(Record("instopt"), "0");
}

TEST_F(InstallTest, FollowsADiscChangeOnceTheCheckFileAppears) {
  // The first line holds the option's name, its size in Mb and the program to start. Each arrow
  // line copies a source folder on the disc to a folder below the destination, and a change line
  // waits for a disc that has the check file.
  box.write("disc/filelist0.txt", "\"Two discs\", 1, \"run.sh\"\n\"game\" -> \"\"\n"
                                  "change \"Disc 2\", \"disc2.chk\"\n\"disc2data\" -> \"data\"\n");
  box.write("disc/game2/x.txt", "unused");
  int discQuestions = 0;
  // The hook must run before the installer looks for the check file. The first OK finds nothing
  // and the question returns; at the second the file is there and the copy goes on.
  script.onAsk = [&](const std::string& caption) {
    // The player inserts the disc only after being asked twice.
    if (caption == "ドライブ入替確認" && ++discQuestions == 2) {
      box.write("disc/disc2.chk", "");
      box.write("disc/disc2data/voice.ogg", "voice");
    }
  };
  // This replaces the whole queue, so it has to come before Install, which puts its Yes in front.
  script.answers = {QuestionAnswer::Ok, QuestionAnswer::Ok};
  ASSERT_EQ(Install(0), "");
  EXPECT_EQ(discQuestions, 2);
  // Entry 0 is the question about creating the folder, so the first disc question is entry 1.
  EXPECT_EQ(script.asked[1].second, "ドライブ" + box.disc + "に「Disc 2」を入れてＯＫを押してください。");
  EXPECT_EQ(box.read("home/Games/Brand/demo/data/voice.ogg"), "voice");
  EXPECT_EQ(Record("exepath"), folder + "run.sh");
}

TEST_F(InstallTest, GivingUpAtADiscChangeUndoesTheCopy) {
  // The folder "x" does not exist on the disc, which does no harm because the run is given up
  // before that line is reached.
  box.write("disc/filelist0.txt", "\"Two discs\", 1, \"run.sh\"\n\"game\" -> \"\"\n"
                                  "change \"Disc 2\", \"disc2.chk\"\n\"x\" -> \"data\"\n");
  // Cancel, then "No" to giving up asks again; cancel and "Yes" gives up.
  script.answers.push_back(QuestionAnswer::Yes); // create the folder
  // Cancel leads to the question about giving up. No returns to the disc question, so both
  // questions are counted twice below.
  script.answers.insert(script.answers.end(), {QuestionAnswer::Cancel, QuestionAnswer::No,
                                               QuestionAnswer::Cancel, QuestionAnswer::Yes});
  script.optionSteps.push_back(StartWith(0, box.home + "Games/Brand/"));
  std::string message;
  try {
    // If nothing is thrown, message stays empty and the comparison below fails.
    RunOptionDialog(installer);
  } catch (const FatalInstallerError& e) {
    message = e.message;
  }
  EXPECT_EQ(message, "ファイルのコピーが正常に行われませんでした。");
  int discQuestions = 0, giveUpQuestions = 0;
  for (const auto& [caption, text] : script.asked) {
    discQuestions += caption == "ドライブ入替確認";
    giveUpQuestions += caption == "インストール中断確認" && text == "インストールを中断しますか？";
  }
  EXPECT_EQ(discQuestions, 2);
  EXPECT_EQ(giveUpQuestions, 2);
  // The "game" folder was copied before the disc change, so an empty folder shows that those files
  // were taken away again.
  EXPECT_EQ(box.files("home/Games/Brand/demo"), std::vector<std::string>{}) << "the copied files are removed";
  EXPECT_EQ(Record("exepath"), "(none)");
}

TEST_F(InstallTest, FaultsOfTheCopyEndWithTheirMessagesAndLeaveNothingInstalled) {
  // Each case changes one thing in an otherwise working setup and names the message that must come
  // out. The lambdas capture nothing and get the fixture as an argument.
  struct Case {
    const char* name;
    std::function<void(InstallTest&)> arrange;
    std::string message;
  } cases[] = {
      {"source folder missing",
       [](InstallTest& t) {
         t.box.write("disc/filelist0.txt", "\"A\", 1, \"run.sh\"\n\"game\" -> \"\"\n\"nothere\" -> \"x\"\n");
       },
       "コピー元フォルダ\"" + box.disc + "nothere/\"にアクセス出来ません。"},
      {"subfolder in a source folder", [](InstallTest& t) { t.box.write("disc/game/sub/deeper.txt", "x"); },
       "コピー元フォルダにサブフォルダがあります。サブフォルダのコピーはサポートしていません。"},
      {"disk full", [](InstallTest& t) { t.installer.copyWrites.faults.failWriteCall = 2; },
       "ファイルが書き込めません。空き容量が足りません。"},
      {"destination cannot be made",
       [](InstallTest& t) {
         // The first copy puts a file named small.txt into the destination, so a folder of that
         // name cannot be made for the second.
         t.box.write("disc/filelist0.txt",
                     "\"A\", 1, \"run.sh\"\n\"game\" -> \"\"\n\"extras\" -> \"small.txt\"\n");
       },
       "フォルダ\"" + folder + "small.txt/\"の作成に失敗しました。"},
      {"player closes the progress dialog", [](InstallTest& t) { t.script.cancelProgressAt = 3; },
       "ファイルのコピーが正常に行われませんでした。"},
      {"list of the option missing",
       [](InstallTest& t) { t.installer.paths.sourceFolder = t.box.root + "elsewhere/"; },
       "\"" + box.root + "elsewhere/filelist0.txt\"が開けません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallTest& t = *this;
    // The cases share one fixture, so everything an earlier case may have changed is put back
    // first: the list, the extra subfolder, the write faults, the source folder and the progress
    // counters.
    t.box.write("disc/filelist0.txt", "\"Standard\", 3, \"run.sh\"\n\"game\" -> \"\"\n");
    std::error_code ignored;
    // Left in place, the subfolder would make the later cases that copy "game" stop with its
    // message. The error_code form does not throw, and a folder that is not there counts as
    // nothing removed.
    std::filesystem::remove_all(t.box.disc + "game/sub", ignored);
    t.installer.copyWrites = {.durable = false, .faults = {}};
    t.installer.paths.sourceFolder = t.box.disc;
    // -1 matches no call. The counter goes back to 0 as well, so that "close at call 3" means the
    // third call of its own case.
    t.script.cancelProgressAt = -1;
    t.script.progressCalls = 0;
    c.arrange(t);
    // Install queues a new step and a new Yes each time round.
    EXPECT_EQ(Install(0), c.message);
    // Some cases fail after files have been copied, so the undo is checked here along with the
    // early refusals.
    EXPECT_EQ(box.files("home/Games/Brand/demo"), std::vector<std::string>{});
    EXPECT_EQ(Record("exepath"), "(none)");
    EXPECT_FALSE(box.exists("data/applications/Maker"));
  }
}

TEST_F(InstallTest, ShortWritesStillCopyEveryByte) {
  // The first write takes fewer bytes than it was given. The copy has to carry on from where the
  // write stopped, or big.dat would have a gap or end early.
  installer.copyWrites.faults.shortWriteCall = 1;
  ASSERT_EQ(Install(0), "");
  EXPECT_EQ(box.read("home/Games/Brand/demo/big.dat"), box.read("disc/game/big.dat"));
}

TEST_F(InstallTest, EmptySourceFoldersAndEmptyFilesCopy) {
  box.write("disc/filelist0.txt",
            "\"A\", 1, \"run.sh\"\n\"\" -> \"root\"\n\"empty\" -> \"\"\n\"zero\" -> \"z\"\n");
  // box.write makes folders only on the way to a file, so an empty one has to be created directly.
  std::filesystem::create_directories(box.disc + "empty");
  box.write("disc/zero/nothing.bin", "");
  // The distribution's root holds subfolders: a copy of "" is refused.
  EXPECT_EQ(Install(0),
            "コピー元フォルダにサブフォルダがあります。サブフォルダのコピーはサポートしていません。");
  // The list is written again without the root entry, leaving an empty folder and a file of 0
  // bytes.
  box.write("disc/filelist0.txt", "\"A\", 1, \"run.sh\"\n\"empty\" -> \"\"\n\"zero\" -> \"z\"\n");
  script.optionSteps.push_back(StartWith(0, box.home + "Games/Brand/"));
  script.answers.push_back(QuestionAnswer::Yes); // install into the folder that now exists
  ASSERT_TRUE(RunOptionDialog(installer));
  EXPECT_EQ(box.read("home/Games/Brand/demo/z/nothing.bin"), "");
  // There are 0 bytes to copy in all, so the share cannot simply be done divided by total.
  // Progress must still end at 100.
  EXPECT_EQ(script.percents.back(), 100);
}

TEST_F(InstallTest, OptionListNeedsTheFirstListAndStopsAtTheFirstGap) {
  // Lists are looked up from 0 upwards until a number is missing. With filelist1.txt removed the
  // search ends there, and list 3 is not offered although it exists.
  box.write("disc/filelist3.txt", "\"Never listed\", 1, \"x\"\n");
  std::filesystem::remove(box.disc + "filelist1.txt");
  // With no steps queued the dialog is closed at once, which is why RunOptionDialog returns false
  // while the view is still recorded.
  script.optionSteps.clear();
  EXPECT_FALSE(RunOptionDialog(installer));
  EXPECT_EQ(script.optionViews.at(0).options, std::vector<std::string>{"Standard (3Mb必要)"});
  std::filesystem::remove(box.disc + "filelist0.txt");
  try {
    RunOptionDialog(installer);
    // Without this line the test would pass when no exception is thrown.
    ADD_FAILURE() << "no error";
  } catch (const FatalInstallerError& e) {
    EXPECT_EQ(e.message, "filelist0.txtがありません。");
  }
}

TEST_F(InstallTest, OffersTheDirectXSetupOfTheDistribution) {
  // The script writes its working directory to a relative path, so ran.txt appears in the DirectX
  // folder only if the setup was started there.
  box.write("disc/DirectX/dxsetup", "#!/bin/sh\npwd > ran.txt\n");
  // The setup is run as a program, so it needs the execute permission.
  std::filesystem::permissions(box.disc + "DirectX/dxsetup", std::filesystem::perms::owner_all);
  script.answers.push_back(QuestionAnswer::Yes);
  ASSERT_EQ(Install(0), "");
  EXPECT_EQ(script.asked.back(), std::make_pair(std::string("DirectXインストール確認"),
                                                std::string("DirectXをインストールしますか？")));
  // The result is read straight after Install with no waiting loop, so it is there only if the
  // installer waited for the setup to finish.
  EXPECT_EQ(box.read("disc/DirectX/ran.txt"), box.disc + "DirectX\n")
      << "ran in its folder and was waited for";
}

TEST_F(InstallTest, MainDialogButtonsFollowTheRecord) {
  // Each step answers one showing of the main dialog: Play in view 0 is ignored, Install in view 1
  // runs, Install in view 2 is ignored, Uninstall in view 3 is declined and Close ends view 4.
  script.mainSteps = {MainDialogAction::Play, MainDialogAction::Install, MainDialogAction::Install,
                      MainDialogAction::Uninstall, MainDialogAction::Close};
  script.optionSteps.push_back(StartWith(0, box.home + "Games/Brand/"));
  script.answers = {QuestionAnswer::Yes /* create */, QuestionAnswer::No /* do not uninstall */};
  EXPECT_EQ(RunInstaller(installer), InstallerEnd::Closed);
  ASSERT_EQ(script.mainViews.size(), 5u);
  // Play while not installed does nothing; after the install only play and uninstall are on;
  // a second install is ignored; a declined uninstall keeps the state.
  EXPECT_TRUE(script.mainViews[0].installEnabled);
  EXPECT_FALSE(script.mainViews[0].playEnabled || script.mainViews[0].uninstallEnabled);
  EXPECT_TRUE(script.mainViews[1].installEnabled);
  for (int i : {2, 3, 4}) {
    EXPECT_FALSE(script.mainViews[i].installEnabled) << i;
    EXPECT_TRUE(script.mainViews[i].playEnabled && script.mainViews[i].uninstallEnabled) << i;
  }
  // One option dialog for two Install steps shows that the second one did not get that far.
  EXPECT_EQ(script.optionViews.size(), 1u);
  EXPECT_EQ(script.mainViews[0].caption, "Demo Game");
  EXPECT_EQ(script.mainViews[0].picture, nullptr) << "no installer.bmp on this disc";
}

TEST_F(InstallTest, LaunchStartsTheInstalledProgramInItsFolder) {
  ASSERT_EQ(Install(0), "");
  script.mainSteps = {MainDialogAction::Play};
  // Starting the game ends the installer, so no Close step follows Play.
  EXPECT_EQ(RunInstaller(installer), InstallerEnd::Launched);
  // The game runs on its own; wait for it to say where it started.
  for (int i = 0; i < 500 && !box.exists("home/Games/Brand/demo/started.txt"); ++i)
    usleep(10000);
  // The wait above lasts at most 500 times 10 ms, about 5 seconds. A game that did not start
  // therefore fails here instead of hanging the test.
  EXPECT_EQ(box.read("home/Games/Brand/demo/started.txt"), box.home + "Games/Brand/demo\n");
}

TEST(InstallerPicture, LoadsTheBitmapTopDownAsRgb) {
  InstallerSandbox box;
  // A 2 x 2 24-bit bitmap: bottom row blue, green; top row red, white.
  std::string bmp =
      std::string("BM") + std::string(4, '\0') + std::string(4, '\0') + std::string("\x36\0\0\0", 4);
  const char info[] = "\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0";
  // The lengths are passed explicitly because a string built from a plain literal would end at its
  // first zero byte. The 24 and 16 bytes here plus the 14 before them make 54, or 0x36, where the
  // pixels start.
  bmp += std::string(info, 24) + std::string(16, '\0');
  // Two pixels take 6 bytes, and each row is padded to 8.
  bmp += std::string("\xFF\0\0\0\xFF\0\0\0", 8);     // blue, green, padding
  bmp += std::string("\0\0\xFF\xFF\xFF\xFF\0\0", 8); // red, white, padding
  box.write("installer.bmp", bmp);
  InstallerPicture picture;
  ASSERT_TRUE(LoadInstallerPicture(box.root + "installer.bmp", picture));
  EXPECT_EQ(picture.width, 2);
  // The rows are turned over and each pixel's bytes reversed: red and white from the top row come
  // first, then blue and green, with the padding gone.
  EXPECT_EQ(picture.rgb, (std::vector<uint8_t>{255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0}));
  EXPECT_FALSE(LoadInstallerPicture(box.root + "missing.bmp", picture));
}

} // namespace

namespace {

TEST(MountPoint, IsTheTopFolderOnTheSameFileSystem) {
  // On Linux /proc is a file system of its own, so the climb from /proc/self/ stops below the
  // root.
  EXPECT_EQ(MountPointOf("/proc/self/"), "/proc/");
  EXPECT_EQ(MountPointOf("/"), "/");
  InstallerSandbox box;
  const std::string root = MountPointOf(box.disc);
  // The mount point must be a leading part of the path it was asked about.
  ASSERT_EQ(box.disc.compare(0, root.size(), root), 0) << root;
  struct stat inside {
  }, top{}, above{};
  ASSERT_EQ(stat(box.disc.c_str(), &inside), 0);
  ASSERT_EQ(stat(root.c_str(), &top), 0);
  EXPECT_EQ(inside.st_dev, top.st_dev);
  // The root has no folder above it to compare with.
  if (root != "/") {
    ASSERT_EQ(stat((root + "..").c_str(), &above), 0);
    // The parent lies on another device. If it were the same, the mount point would be further up.
    EXPECT_NE(above.st_dev, top.st_dev);
  }
}

} // namespace
