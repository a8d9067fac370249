#pragma once
// The installer's dialogs as a small table of functions, so that the logic of
// the installation runs the same behind the ImGui windows of the SDL backend
// and behind the scripted answers of headless runs. Texts are UTF-8.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Identifiers of the dialogs' controls; headless input names buttons by them.
enum InstallerControl : int32_t {
  kInstallButton = 1001,
  kPlayButton = 1002,
  kUninstallButton = 1003,
  kStartInstallButton = 1005,
  kCommentField = 1006,
  kOptionList = 1007,
  kFolderField = 1008,
  kBrowseButton = 1009,
  kProgressText = 1010,
  kProgressBar = 1011,
};

enum class QuestionKind { Ok, OkCancel, YesNo };
enum class QuestionAnswer { Ok, Cancel, Yes, No };

// The picture of the main dialog: top-down rows of red, green, blue bytes.
struct InstallerPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

struct MainDialogView {
  std::string caption;
  const InstallerPicture* picture = nullptr; // nullptr: the area stays unpainted
  bool installEnabled = false;
  bool playEnabled = false;
  bool uninstallEnabled = false;
};
enum class MainDialogAction { Install, Play, Uninstall, Close };

// The option dialog's contents; the dialog edits selected and folder.
struct OptionDialogView {
  std::string title;
  std::string comment;
  std::vector<std::string> options;
  int selected = 0;
  std::string folder;
};
enum class OptionDialogAction { Start, Close };

struct ProgressView {
  std::string text; // "SOURCE -> DESTINATION"
  int percent = 0;
};

struct InstallerDialogs {
  // A message box or question without owner.
  std::function<QuestionAnswer(std::string_view caption, std::string_view text, QuestionKind kind)> ask;
  // Runs the main dialog until a button is pressed or it is closed.
  std::function<MainDialogAction(const MainDialogView& view)> mainDialog;
  // Runs the option dialog (with its folder browser) until "インストール開始" or a close.
  std::function<OptionDialogAction(OptionDialogView& view)> optionDialog;
  // Shows the progress dialog (and repaints the others); false once the player closed it.
  std::function<bool(const ProgressView& view)> progress;
  // Ends the progress dialog of one file.
  std::function<void()> progressDone;
  // Waits, keeping the windows answering.
  std::function<void(uint32_t ms)> sleep;
};
