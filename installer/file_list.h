#pragma once
// The file lists "filelist%d.txt", one per install option: the option's name,
// size and game program, then copy entries and disc changes.
#include <string>
#include <string_view>
#include <vector>

struct FileListEntry {
  bool discChange = false;
  std::string from;      // copy: source subfolder ('/'-separated, empty for the folder itself)
  std::string to;        // copy: destination subfolder below the install folder
  std::string discName;  // disc change: the disc to ask for
  std::string checkFile; // disc change: proves the disc, relative to the disc's root
};

struct FileList {
  std::string optionName;
  int sizeMb = 0;
  std::string program; // the game program, relative to the install folder
  std::vector<FileListEntry> entries;
};

// Parses a whole list (UTF-8); faults end the installer. The list is checked
// before anything is copied, so a fault half-way down never leaves half an
// installation behind.
FileList ParseFileList(std::string_view text);
// A relative path from a list: '\' becomes '/', leading and trailing separators
// go. False for a path that would leave its folder ("..", an absolute path).
bool CleanRelativePath(std::string& path);
