#pragma once
// What a script error means, in English, for the author's terminal: the
// engine's boxes keep the game's own Japanese texts, and every error also
// gives one line "FILE:LINE: what is wrong".
#include <string>
#include <string_view>

struct Engine;
struct CommandRegistry;

// The English text of an error whose caption and message are the engine's
// fixed texts (UTF-8, the message with its details filled in). A message the
// table does not know is shown as the caption's meaning and the message itself.
std::string EnglishErrorText(std::string_view captionUtf8, std::string_view messageUtf8);

// The name of the script file that holds position ("3.txt", "orvn_sec.dat")
// and its 1-based line.
std::string ScriptFileName(const Engine& engine, int32_t position, int& line);

// The known command nearest to name by edit distance (at most two edits, or a
// third of its length), or empty when none is that close.
std::string NearestCommandName(const CommandRegistry& registry, std::string_view name);
