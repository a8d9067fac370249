#pragma once
// Finds the files a game names. Script names are CP932 and may use '\' and any
// letter case; the files on disk are UTF-8 names in whatever case they were
// written with.
#include <string>
#include <string_view>

// The full path of an existing file or folder named relative to the game
// folder (or absolute), or "" when there is none. Tried in this order: the name
// as given (with '\' turned into '/'), then component by component without
// regard to ASCII case, then the same with the name converted from CP932.
std::string ResolveGameFile(const std::string& gameFolder, std::string_view name);
// The path to write a file of that name: the existing file when there is one,
// else the name converted to UTF-8 in its (resolved) folder.
std::string GameFileForWriting(const std::string& gameFolder, std::string_view name);
// True for names that stay inside the game folder: relative, without a drive
// letter ("c:") and without a ".." component ('/' and '\' both separate
// components).
bool StaysInGameFolder(std::string_view name);
