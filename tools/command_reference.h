#pragma once
// The command reference for authors (docs/commands.md), made from the command
// tables (name, class, parameter shape) and a text of what each command does
// (docs/command-descriptions.txt: "name: sentences", one command a line).
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The descriptions of a descriptions text; a line that is not "name: text" is a problem.
std::map<std::string, std::string> ParseCommandDescriptions(std::string_view text,
                                                            std::vector<std::string>& problems);
// A shape in words for authors: "n,s[,n]" becomes "number, string [, number]".
std::string ShapeInWords(std::string_view shape);
// The whole reference; every command of the tables without a description, and
// every description of no command, goes to problems.
std::string CommandReferenceMarkdown(const std::map<std::string, std::string>& descriptions,
                                     std::vector<std::string>& problems);
