#pragma once
// The checker of orvn-check: reads a game's script as the engine would, through its loader,
// label scan and command table, without running it, and lists what a player would meet.
#include <cstdint>
#include <string>
#include <vector>

struct CheckProblem {
  std::string file;    // "0.txt", "orvtext.dat"
  int line = 1;        // 0: text already names the file and line
  std::string text;    // what is wrong, in English (UTF-8)
  std::string caption; // the engine's own caption and message (UTF-8), when it has one
  std::string message;
  int32_t position = -1; // in the loaded script, for the order of the list (-1: before the text)
};

// Every problem of the game in folder (a path, with or without its trailing '/'), in script order.
std::vector<CheckProblem> CheckGame(const std::string& folder);

// "FILE:LINE: text (caption: message)", one line.
std::string FormatProblem(const CheckProblem& problem);
