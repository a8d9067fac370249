#pragma once
// Starting other programs: a command line through the shell, and documents
// through the desktop's opener. The started programs run on their own; the
// engine neither waits for them nor keeps them as its children.
#include <string>
#include <utility>
#include <vector>

using EnvironmentOverrides = std::vector<std::pair<std::string, std::string>>;

// Starts program (a path, or a name searched in PATH) with args, without a
// shell, in workingFolder, with the engine's environment plus overrides.
// False when the program cannot be found or no process can be made.
bool LaunchDetached(const std::string& program, const std::vector<std::string>& args,
                    const std::string& workingFolder, const EnvironmentOverrides& overrides = {});
// Runs commandLine (UTF-8) with /bin/sh -c. The folder of the running program
// is added at the end of PATH, so that tools installed beside it are found.
bool LaunchShellCommand(const std::string& commandLine, const std::string& workingFolder,
                        const EnvironmentOverrides& overrides = {});
// Opens a document, folder or URL (UTF-8) with xdg-open; target is passed as
// one argument, never through a shell.
bool OpenWithDesktop(const std::string& target, const std::string& workingFolder);
