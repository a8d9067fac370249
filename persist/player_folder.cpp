// The folder of the save slots and the player's files.
#include "persist/player_folder.h"

#include "core/engine.h"

std::string PlayerFolder(const Engine& engine) {
  const std::string& dir = engine.persistenceSettings.saveDir;
  if (dir.empty()) return engine.life.gameFolder;
  return engine.life.gameFolder + dir + "/";
}
