#pragma once
// The folder of the save slots and the player's files: the game folder, or
// the folder of it that `savedir` named.
#include <string>

struct Engine;

std::string PlayerFolder(const Engine& engine);
