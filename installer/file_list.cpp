// Parsing the file lists with the settings reader.
#include "installer/file_list.h"

#include "installer/install_settings.h"

namespace {

const char kListError[] = "ファイルリストにエラーがあります。";

// Six digits at most keep the value at 999999 or below, so the sum below cannot overflow an int.
// An empty word, a sign or a letter is a list error.
int ReadSize(SettingsCursor& cursor) {
  const std::string word = ReadWord(cursor);
  if (word.empty() || word.size() > 6) ThrowInstallerError(kListError);
  int size = 0;
  for (char c : word) {
    if (c < '0' || c > '9') ThrowInstallerError(kListError);
    size = size * 10 + (c - '0');
  }
  return size;
}

// An empty path passes here, since an empty copy folder is meaningful. ParseFileList refuses it
// for the program itself.
std::string ReadRelativePath(SettingsCursor& cursor) {
  std::string path = ReadQuotedValue(cursor);
  if (!CleanRelativePath(path)) ThrowInstallerError(kListError);
  return path;
}

} // namespace

// Works in place: "data\bgm\" becomes "data/bgm". A path that starts with a separator is refused,
// and the slashes are already converted when false is returned.
bool CleanRelativePath(std::string& path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  if (!path.empty() && path[0] == '/') return false;
  while (!path.empty() && path.back() == '/')
    path.pop_back();
  size_t start = 0;
  // Compares whole segments, so "a/../b" is refused while "a..b" passes. At the last segment end
  // is the path's size, which moves start past it and ends the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

FileList ParseFileList(std::string_view text) {
  SettingsCursor cursor{text, 0};
  FileList list;
  list.optionName = ReadQuotedValue(cursor);
  ExpectComma(cursor);
  list.sizeMb = ReadSize(cursor);
  ExpectComma(cursor);
  list.program = ReadRelativePath(cursor);
  if (list.program.empty()) ThrowInstallerError(kListError);
  // Set by a disc change and cleared by a copy entry, so two disc changes in a row are refused
  // too.
  bool copyMustFollow = false;
  while (SkipBlanks(cursor)) {
    const char next = text[cursor.at];
    FileListEntry entry;
    if (next == '"') {
      entry.from = ReadRelativePath(cursor);
      ExpectArrow(cursor);
      entry.to = ReadRelativePath(cursor);
      copyMustFollow = false;
    } else if (next == 'c') {
      if (copyMustFollow || ReadWord(cursor) != "change") ThrowInstallerError(kListError);
      entry.discChange = true;
      entry.discName = ReadQuotedValue(cursor);
      ExpectComma(cursor);
      entry.checkFile = ReadRelativePath(cursor);
      copyMustFollow = true;
    } else {
      // Any other character ends the list without an error, and the text after it is not read.
      break;
    }
    list.entries.push_back(std::move(entry));
  }
  // A disc change needs the copy entry that reads from the new disc.
  if (copyMustFollow) ThrowInstallerError(kListError);
  return list;
}
