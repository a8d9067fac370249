// main() of orvn-install. Started from the distribution folder without a
// source argument, it copies itself into its private temporary folder and
// replaces itself with that copy, passing its own path as the source program,
// so that nothing runs from the distribution while discs change. The copy
// takes the installer's lock and runs the dialogs.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "installer/installer_run.h"
#include "platform/atomic_file.h"
#include "platform/headless/headless_install_dialogs.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/input_script.h"
#include "platform/process.h"
#include "platform/sdl/sdl_install_dialogs.h"
#include "platform/settings_text.h"

namespace {

// Runs the installer in two stages, told apart by whether a source program was named. ParseOptions
// fills InstallOptions and keeps the accepted options as text in passOn, from which
// RunFromTemporaryCopy builds the command line of the second stage. That stage settles its paths,
// enters the working folder, and makes either headless or SDL dialogs. The dialogs must exist
// before the lock is tried, because a refusal is shown through them, and RunWithDialogs reports a
// fatal error the same way.
struct InstallOptions {
  bool headless = false;
  bool realtime = false;
  std::string inputFile;
  uint32_t idleLimitMs = 60000;
  std::string discRoot;
  std::string sourceProgram;
  std::vector<std::string> passOn; // the options, for the temporary copy
};

const char kUsage[] = "usage: orvn-install [OPTIONS] [SOURCE_PROGRAM]\n"
                      "  --headless        no window: dialogs are answered from the input file\n"
                      "  --realtime        headless runs follow the wall clock\n"
                      "  --input FILE      scripted input for headless runs\n"
                      "  --idle-limit MS   end a headless run that waits with no input left (default 60000)\n"
                      "  --disc-root DIR   the distribution's root (default: its mount point)\n"
                      "  --help, --version\n";

// 0: parsed; otherwise the exit status.
int ParseOptions(int argc, char** argv, InstallOptions& o) {
  // Returns -1 when help or version was printed, which main turns into status 0, and 2 for a usage
  // error. Arguments after --help or --version are not looked at.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Records the option and its value as two entries, so the copy parses the same pair again.
    // False when the option is the last argument.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      o.passOn.push_back(arg);
      o.passOn.push_back(out);
      return true;
    };
    std::string v;
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return -1;
    } else if (arg == "--version") {
      std::puts("orvn-install 0.1");
      return -1;
    } else if (arg == "--headless") {
      o.headless = true;
      o.passOn.push_back(arg);
    } else if (arg == "--realtime") {
      o.realtime = true;
      o.passOn.push_back(arg);
    } else if (arg == "--input") {
      if (!value(o.inputFile)) return 2;
    } else if (arg == "--disc-root") {
      if (!value(o.discRoot)) return 2;
    } else if (arg == "--idle-limit") {
      if (!value(v)) return 2;
      char* end = nullptr;
      const unsigned long ms = std::strtoul(v.c_str(), &end, 10);
      // strtoul accepts an empty text without complaint, hence the separate test. *end refuses
      // trailing characters as in "100ms", and the bound keeps the cast to uint32_t exact.
      if (v.empty() || *end || ms > 0xFFFFFFFFul) return 2;
      o.idleLimitMs = static_cast<uint32_t>(ms);
    } else if (!arg.empty() && arg[0] == '-') {
      return 2;
    } else if (o.sourceProgram.empty()) {
      // Not added to passOn: once a source program is given, no further copy is started.
      o.sourceProgram = arg;
    } else {
      return 2;
    }
  }
  return 0;
}

// Also resolves symbolic links. A path that cannot be resolved comes back unchanged, so the error
// shows up where the path is used.
std::string Absolute(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved)) return resolved;
  return path;
}

// Copies the running program into the temporary folder and becomes that copy.
int RunFromTemporaryCopy(const InstallOptions& o) {
  // Must be read before execv: in the new process this link leads to the copy, and the
  // distribution's path would be lost.
  const std::string self = Absolute("/proc/self/exe");
  const std::string folder = CreateTemporaryFolder("install");
  std::string bytes;
  if (folder.empty() || !ReadWholeFile(self, bytes, size_t(1) << 30)) {
    std::fprintf(stderr, "orvn-install: cannot make the temporary copy\n");
    return 1;
  }
  // Joined without a separator, so folder has to end in a slash.
  const std::string copy = folder + "orvn-install";
  // execv needs the execute bit; 0700 gives it to the owner alone.
  if (!WriteFileAtomically(copy, bytes).ok() || chmod(copy.c_str(), 0700) != 0) {
    std::fprintf(stderr, "orvn-install: cannot write %s\n", copy.c_str());
    return 1;
  }
  // The copy's path serves as argv[0] and the source program goes last. "--headless --idle-limit
  // 500" becomes copy, --headless, --idle-limit, 500, self. That last entry keeps the copy from
  // copying itself again.
  std::vector<std::string> args{copy};
  args.insert(args.end(), o.passOn.begin(), o.passOn.end());
  args.push_back(self);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so the loop needs a reference and args must not
  // change before execv.
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  // Returns only on failure. The current folder carries over, so a relative --disc-root still
  // means the same place in the copy.
  execv(copy.c_str(), argv.data());
  std::fprintf(stderr, "orvn-install: cannot start %s: %s\n", copy.c_str(), std::strerror(errno));
  return 1;
}

// Runs the installer behind the given dialogs; the exit status.
int RunWithDialogs(Installer& installer) {
  // Needs installer.dialogs to be set already. Exceptions of other types pass through to the
  // caller.
  try {
    RunInstaller(installer);
  } catch (const FatalInstallerError& error) {
    installer.dialogs.ask("エラー", error.message, QuestionKind::Ok);
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  InstallOptions o;
  const int parsed = ParseOptions(argc, argv, o);
  if (parsed == -1) return 0;
  if (parsed != 0) {
    std::fputs(kUsage, stderr);
    return parsed;
  }
  if (o.sourceProgram.empty()) return RunFromTemporaryCopy(o);

  Installer installer;
  // Has to come before chdir, since relative names count from the folder the user started in. An
  // empty disc root stays empty and leaves the default in force.
  SetSourcePaths(installer, Absolute(o.sourceProgram), o.discRoot.empty() ? "" : Absolute(o.discRoot));
  if (chdir(installer.paths.workingFolder.c_str()) != 0) {
    std::fprintf(stderr, "orvn-install: cannot enter %s\n", installer.paths.workingFolder.c_str());
    return 1;
  }

  if (o.headless) {
    HeadlessOptions options;
    options.realtime = o.realtime;
    options.idleLimitMs = o.idleLimitMs;
    HeadlessPlatform platform(options);
    if (!o.inputFile.empty()) {
      std::string text, error;
      std::vector<InputEvent> events;
      // An unusable input file ends the run with 2 before the lock is tried.
      if (!ReadWholeFile(o.inputFile, text)) {
        std::fprintf(stderr, "orvn-install: cannot read %s\n", o.inputFile.c_str());
        return 2;
      }
      if (!ParseInputScript(text, events, error)) {
        std::fprintf(stderr, "orvn-install: %s: %s\n", o.inputFile.c_str(), error.c_str());
        return 2;
      }
      platform.setInput(std::move(events));
    }
    HeadlessInstallerUi ui;
    // ui keeps a plain pointer; platform is declared first and so outlives it.
    ui.platform = &platform;
    installer.dialogs = MakeHeadlessInstallerDialogs(ui);
    NamedLock lock;
    // The windowed branch uses the same lock name, so a headless and a windowed installer exclude
    // each other.
    if (!AcquireNamedLock(lock, "orvninstmutex")) {
      installer.dialogs.ask("起動エラー", "同時に二つ実行しないでください", QuestionKind::Ok);
      return 4;
    }
    RunWithDialogs(installer);
    // The status comes from ui.idle, not from RunWithDialogs: 3 tells a script that the run ended
    // waiting for input.
    return ui.idle ? 3 : 0;
  }

  SdlInstallerUi ui;
  if (!OpenSdlInstallerUi(ui)) {
    std::fprintf(stderr, "orvn-install: no window could be opened\n");
    return 1;
  }
  installer.dialogs = MakeSdlInstallerDialogs(ui);
  NamedLock lock;
  // The window is already open here because the refusal is a dialog in it, so this path must close
  // it too.
  if (!AcquireNamedLock(lock, "orvninstmutex")) {
    installer.dialogs.ask("起動エラー", "同時に二つ実行しないでください", QuestionKind::Ok);
    CloseSdlInstallerUi(ui);
    return 0;
  }
  // Kept in a variable so that the window closes before main returns.
  const int status = RunWithDialogs(installer);
  CloseSdlInstallerUi(ui);
  return status;
}
