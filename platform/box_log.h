#pragma once
// The line every message box also writes to standard error:
//   box: CAPTION<TAB>TEXT
// in UTF-8, with backslash, newline and tab written \\, \n and \t and bytes
// that are not CP932 text written \xNN, so that one box is always one line.
#include <cstdio>
#include <string>
#include <string_view>

// The line for a box whose caption and text are CP932, with its newline.
std::string BoxLogLine(std::string_view captionCp932, std::string_view textCp932);
// Writes the line to file (when it is not null) and flushes it.
void WriteBoxLogLine(std::FILE* file, std::string_view captionCp932, std::string_view textCp932);
