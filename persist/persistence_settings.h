#pragma once
// Define-block switches of the persistent files; kept across full restarts.
struct PersistenceSettings {
  bool globalsEnabled = false;  // `globalon`: "gloval.sav" is written (it is read in any case)
};
