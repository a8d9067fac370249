#pragma once
// Where a file that a script names may be written or removed. The name checks
// (no absolute name, no "..") are not enough on their own: a link inside the
// game folder can lead anywhere. These helpers resolve the folder a file goes
// into, links and all, and refuse it unless it lies inside the game folder;
// the file itself is then written with the atomic writer's confined option,
// which replaces a link in its place instead of following it.
#include <string>
#include <string_view>

#include "platform/atomic_file.h"

// Options for writing a file for the game: the link found at the name is
// replaced by the new file, never written through; a FIFO, device or socket
// there fails the write.
inline constexpr AtomicWriteOptions kConfinedWrite{.durable = true, .faults = {}, .replaceLink = true};
// The same for scratch files of the engine's own temporary folder.
inline constexpr AtomicWriteOptions kConfinedScratchWrite{.durable = false, .faults = {}, .replaceLink = true};

// The path to write the script-named file at: its folder fully resolved and
// checked to lie inside the game folder (also resolved). "" when the name
// leaves the game folder by its spelling or through a link, or when its
// folder does not exist. With makeFolders the missing folders are made first,
// once the part of them that exists has been checked.
std::string ConfinedGameFileForWriting(const std::string& gameFolder, std::string_view name,
                                       bool makeFolders = false);

// Removes the script-named file (a link is removed itself, not what it points
// to); a folder, a name outside the game folder or through a link out of it is
// left alone. True when a file was removed.
bool RemoveConfinedGameFile(const std::string& gameFolder, std::string_view name);

// Writes a file of the game (a save slot, one of the player's files) through
// the confined path: the name checked as a script-named file's, a link at it
// replaced, never followed. Fails (Open, EACCES) when the name leaves the
// game folder.
AtomicWriteResult WriteGameFile(const std::string& gameFolder, std::string_view name, const void* data,
                                size_t size);
inline AtomicWriteResult WriteGameFile(const std::string& gameFolder, std::string_view name,
                                       std::string_view bytes) {
  return WriteGameFile(gameFolder, name, bytes.data(), bytes.size());
}
