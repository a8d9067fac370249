#pragma once
// A fixture "disc" and a temporary home for installer tests: the distribution
// folder, and HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR pointed
// at the test's own folders. Dialogs are answered from queues.
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "installer/installer.h"

struct InstallerSandbox {
  std::string root; // with '/'
  std::string disc; // the distribution folder
  std::string home;
  std::string data;
  std::string config;
  InstallerSandbox();
  ~InstallerSandbox();
  InstallerSandbox(const InstallerSandbox&) = delete;
  InstallerSandbox& operator=(const InstallerSandbox&) = delete;
  // Writes a file below the root, making its folders.
  void write(const std::string& path, const std::string& bytes) const;
  std::string read(const std::string& path) const;
  bool exists(const std::string& path) const;
  // Every file below a folder of the root, relative to it, sorted.
  std::vector<std::string> files(const std::string& folder) const;
  std::string registryText() const;
};

// Writes the usual two-option disc: install.txt, filelist0/1.txt, comment.txt,
// game/ (a small file and one of 2.5 MB), extras/.
void WriteTwoOptionDisc(const InstallerSandbox& box);

struct ScriptedDialogs {
  std::deque<QuestionAnswer> answers;                     // for OK/Cancel and Yes/No questions
  std::vector<std::pair<std::string, std::string>> asked; // caption, text
  std::function<void(const std::string& caption)> onAsk;  // runs before each question is answered
  std::deque<std::function<OptionDialogAction(OptionDialogView&)>> optionSteps;
  std::deque<MainDialogAction> mainSteps;
  std::vector<MainDialogView> mainViews;
  std::vector<OptionDialogView> optionViews;
  std::vector<int> percents;
  int cancelProgressAt = -1; // the progress call (from 0) at which the player closes it
  int progressCalls = 0;
};
InstallerDialogs MakeScriptedDialogs(ScriptedDialogs& script);

// An installer for the sandbox's disc, its settings read.
void PrepareInstaller(Installer& installer, const InstallerSandbox& box, ScriptedDialogs& script);
// An option step that picks an option and a folder and starts.
std::function<OptionDialogAction(OptionDialogView&)> StartWith(int option, const std::string& folder);
