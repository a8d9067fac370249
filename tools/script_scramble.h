#pragma once
// The script tool's work: the numbered script files of a game folder read as
// the engine reads them, turned into the engine's scrambled single file, and
// a scrambled file turned back into plain text.
#include <string>
#include <string_view>

#include "tools/archive_tool.h"

enum class ScrambleKind {
  Byte,   // "orvtext.dat": every byte XORed with one value
  Secret, // "orvn_sec.dat": XORed with a five-byte key
};

// The file name the engine looks for in a game folder for that kind.
const char* ScrambledFileName(ScrambleKind kind);
// XORs the bytes with the kind's key; doing it twice gives the bytes back.
std::string ScrambleBytes(std::string_view bytes, ScrambleKind kind);
// The text the engine reads from the folder's 0.txt ... 99.txt, in order, each
// followed by a newline (CR-LF pairs read as LF, a file ending at Ctrl-Z).
ToolResult ReadNumberedScripts(const std::string& folder, std::string& text);
// Writes the folder's numbered scripts as one scrambled file.
ToolResult ScrambleGameFolder(const std::string& folder, const std::string& outputPath, ScrambleKind kind);
// Writes the plain text of a scrambled file; an existing output is replaced only with overwrite.
ToolResult UnscrambleFile(const std::string& inputPath, const std::string& outputPath, ScrambleKind kind,
                          bool overwrite);
