#pragma once
// Clearing up after a run that was killed: the files it left in its private
// temporary folder, and the atomic writer's temporaries it left beside the
// files it was writing. Called at the start, while the run's lock is held, so
// that no other run of the same game is writing them.
#include <string>

// Removes every file of the private temporary folder (its own folder, mode 0700).
void EmptyTemporaryFolder(const std::string& folder);

// Removes the atomic writer's temporaries in folder and, below it, in folders
// down to depth levels (links to folders are not followed). Only regular
// files of this user with the writer's own naming are removed.
void RemoveStaleTemporaries(const std::string& folder, int depth = 1);
