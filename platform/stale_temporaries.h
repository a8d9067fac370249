#pragma once
// Clearing up after a run that was killed: the files it left in its private
// temporary folder, and the atomic writer's temporaries it left beside the
// files it was writing. Called at the start; the temporaries of writers still
// alive (another run of the same game, whichever lock it holds) are spared.
#include <string>

// Removes every file of the private temporary folder (its own folder, mode 0700).
void EmptyTemporaryFolder(const std::string& folder);

// Removes the atomic writer's temporaries in folder and, below it, in folders
// down to depth levels (links to folders are not followed). Only regular
// files of this user with the writer's own naming are removed, and of those
// only the ones whose writer is gone: a name carrying the id of a live
// process, or a file this process holds open, is spared.
void RemoveStaleTemporaries(const std::string& folder, int depth = 1);
// The same for the temporaries of one file (a command-line output outside
// the game folder): only those beside it that carry its name.
void RemoveStaleTemporariesOf(const std::string& target);
