/*
 * Starts other programs so that they run on independently of the engine. LaunchDetached does the
 * work: it finds the program, prepares its arguments and environment, and forks twice; the shell
 * and desktop launchers only choose what it runs. A true result means that the second fork
 * succeeded, not that the program itself could be executed.
 */
#include "platform/process_launch.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/process.h"

extern char** environ;

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  // Folders can pass the X_OK check too, hence the test for a regular file.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FindProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : std::string();
  const char* path = std::getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The <= lets a trailing colon count as an empty last entry: for "/bin:" the second round starts
  // at 5, the size, and the next start, 6, ends the loop.
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry stands for the current folder.
    const std::string candidate = end == start ? "./" + program : folders.substr(start, end - start) + "/" + program;
    start = end + 1;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

std::vector<std::string> BuildEnvironment(const EnvironmentOverrides& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    // The comparison includes the '=', so overriding PATH drops "PATH=/bin" but keeps "PATH_X=1".
    for (const auto& [name, value] : overrides)
      if (entry.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : overrides) env.push_back(name + "=" + value);
  return env;
}

// The pointers lead into the given strings, which must stay alive and unchanged while the result
// is used. The closing nullptr marks the end of the list for execve.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

bool LaunchDetached(const std::string& program, const std::vector<std::string>& args,
                    const std::string& workingFolder, const EnvironmentOverrides& overrides) {
  const std::string path = FindProgram(program);
  if (path.empty()) return false;
  // Everything the new process needs is prepared here: between fork and exec
  // only async-signal-safe calls are made.
  std::vector<std::string> argStrings;
  // By convention argv[0] is the program name; the resolved path goes to execve separately.
  argStrings.push_back(program);
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<std::string> envStrings = BuildEnvironment(overrides);
  std::vector<char*> argv = Pointers(argStrings), envp = Pointers(envStrings);
  const std::string folder = workingFolder.empty() ? "." : workingFolder;

  // Fork twice: the intermediate child ends at once, so the program is
  // adopted by init and never lingers as the engine's zombie.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      // A new session separates the program from the engine's controlling terminal.
      setsid();
      if (chdir(folder.c_str()) != 0) _exit(127);
      execve(path.c_str(), argv.data(), envp.data());
      // Reached only when execve failed. _exit skips the exit handlers and stdio buffers copied
      // from the engine, which must not run or be flushed twice.
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  // The wait is short, as the intermediate child exits right after its fork, and a signal must not
  // cut it off or the child would stay unreaped.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool LaunchShellCommand(const std::string& commandLine, const std::string& workingFolder,
                        const EnvironmentOverrides& overrides) {
  EnvironmentOverrides env = overrides;
  const char* path = std::getenv("PATH");
  std::string programFolder = ProgramFolder();
  if (programFolder.size() > 1 && programFolder.back() == '/') programFolder.pop_back();
  // The engine's own folder goes last, so a command of the same name in an earlier PATH folder
  // wins: "/bin" and "/opt/game/" give "/bin:/opt/game".
  env.emplace_back("PATH", std::string(path && *path ? path : "/usr/local/bin:/usr/bin:/bin") + ":" + programFolder);
  return LaunchDetached("/bin/sh", {"-c", commandLine}, workingFolder, env);
}

bool OpenWithDesktop(const std::string& target, const std::string& workingFolder) {
  return LaunchDetached("xdg-open", {target}, workingFolder);
}
