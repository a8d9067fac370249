// The installer tests' sandbox and scripted dialogs.
#include "installer_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "installer/install_settings.h"
#include "installer/installer_run.h"
#include "platform/registry_file.h"
#include "tests/support/test_process.h"

namespace fs = std::filesystem;

// Builds a throwaway folder tree and points HOME and the XDG variables into it, so code that looks
// those up stays inside the sandbox. WriteTwoOptionDisc then fills the disc, and PrepareInstaller
// ties an installer to that disc and to dialogs answered from ScriptedDialogs queues. The
// variables belong to the whole process, so the sandbox built last is the one in effect.
InstallerSandbox::InstallerSandbox() {
  std::string pattern = TestScratchFolder() + "install-XXXXXX";
  root = std::string(mkdtemp(pattern.data())) + "/";
  disc = root + "disc/";
  home = root + "home/";
  data = root + "data/";
  config = root + "config/";
  for (const std::string& f : {disc, home, data, config, root + "run/"})
    fs::create_directories(f);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "run").c_str(), 1);
}

InstallerSandbox::~InstallerSandbox() {
  // With an error code remove_all reports failure instead of throwing, which in a destructor would
  // end the test process.
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

void InstallerSandbox::write(const std::string& path, const std::string& bytes) const {
  const fs::path full = root + path;
  fs::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << bytes;
}

// A missing file reads as an empty string; exists() tells the two apart.
std::string InstallerSandbox::read(const std::string& path) const {
  std::ifstream in(root + path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool InstallerSandbox::exists(const std::string& path) const { return fs::exists(root + path); }

// Folders are listed too, with a trailing slash ("game/" beside "game/run.sh"). A missing folder
// gives an empty list, and sorting is needed because directory iteration has no fixed order.
std::vector<std::string> InstallerSandbox::files(const std::string& folder) const {
  std::vector<std::string> out;
  if (!fs::exists(root + folder)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root + folder))
    out.push_back(fs::relative(e.path(), root + folder).string() + (e.is_directory() ? "/" : ""));
  std::sort(out.begin(), out.end());
  return out;
}

std::string InstallerSandbox::registryText() const {
  std::ifstream in(RegistryFilePath(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteTwoOptionDisc(const InstallerSandbox& box) {
  box.write("disc/install.txt", "caption \"Demo Game\"\nmaker \"Maker\"\ntitle \"demo\"\nbland \"Brand\"\n");
  box.write("disc/filelist0.txt", "\"Standard\", 3, \"run.sh\"\n\"game\" -> \"\"\n");
  box.write("disc/filelist1.txt", "\"Full\", 5, \"run.sh\"\n\"game\" -> \"\"\n\"extras\" -> \"extras\"\n");
  box.write("disc/comment.txt", "Read me first.");
  box.write("disc/game/run.sh", "#!/bin/sh\npwd > started.txt\n");
  box.write("disc/game/small.txt", "small");
  std::string big(2'500'000, '\0');
  // The i / 4096 term makes neighbouring 4096-byte blocks differ: byte 0 is 0 but byte 4096 is 1,
  // so a repeated or swapped block changes the content.
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>(i * 7 + i / 4096);
  box.write("disc/game/big.dat", big);
  box.write("disc/extras/notes.txt", "notes");
  fs::permissions(box.disc + "game/run.sh", fs::perms::owner_all);
}

// The callbacks hold a reference to the script, which must outlive them.
InstallerDialogs MakeScriptedDialogs(ScriptedDialogs& s) {
  InstallerDialogs d;
  d.ask = [&s](std::string_view caption, std::string_view text, QuestionKind kind) {
    s.asked.emplace_back(std::string(caption), std::string(text));
    // Runs before the queue is looked at, so the hook can still add the answer.
    if (s.onAsk) s.onAsk(std::string(caption));
    if (kind == QuestionKind::Ok) return QuestionAnswer::Ok;
    if (s.answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << caption << " " << text;
      return kind == QuestionKind::YesNo ? QuestionAnswer::No : QuestionAnswer::Cancel;
    }
    const QuestionAnswer a = s.answers.front();
    s.answers.pop_front();
    return a;
  };
  d.mainDialog = [&s](const MainDialogView& view) {
    s.mainViews.push_back(view);
    if (s.mainSteps.empty()) return MainDialogAction::Close;
    const MainDialogAction a = s.mainSteps.front();
    s.mainSteps.pop_front();
    return a;
  };
  d.optionDialog = [&s](OptionDialogView& view) {
    // Keeps the view as it was before the step edits it.
    s.optionViews.push_back(view);
    if (s.optionSteps.empty()) return OptionDialogAction::Close;
    // Moved out first, since pop_front destroys the queued function.
    auto step = std::move(s.optionSteps.front());
    s.optionSteps.pop_front();
    return step(view);
  };
  d.progress = [&s](const ProgressView& view) {
    s.percents.push_back(view.percent);
    // Compares the count before raising it: with cancelProgressAt 2, calls 0 and 1 return true and
    // the third returns false. The default -1 never matches.
    return s.progressCalls++ != s.cancelProgressAt;
  };
  d.progressDone = [] {};
  d.sleep = [](uint32_t) {};
  return d;
}

void PrepareInstaller(Installer& installer, const InstallerSandbox& box, ScriptedDialogs& script) {
  SetSourcePaths(installer, box.disc + "orvn-install", box.disc);
  installer.dialogs = MakeScriptedDialogs(script);
  installer.notes = nullptr;
  ReadSettingsScript(installer);
}

// Captures copies, so the step can run long after the arguments are gone.
std::function<OptionDialogAction(OptionDialogView&)> StartWith(int option, const std::string& folder) {
  return [option, folder](OptionDialogView& view) {
    view.selected = option;
    view.folder = folder;
    return OptionDialogAction::Start;
  };
}
