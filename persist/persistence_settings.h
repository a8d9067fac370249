#pragma once
// Define-block switches of the persistent files; kept across full restarts.
#include <string>

struct PersistenceSettings {
  bool globalsEnabled = false; // `globalon`: "gloval.sav" is written (it is read in any case)
  // The logs and settings files have been read into memory. Until then (a
  // define block that fails before its end) writing them would replace the
  // player's files with what memory holds, so they are not written.
  bool logsAndSettingsLoaded = false;
  // `savedir`: the folder of the game folder that holds the save slots and
  // the player's files ('/'-separated, inside the game folder); empty: the game folder.
  std::string saveDir;
};
