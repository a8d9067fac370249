#pragma once
// Reading files that come from a game folder or a settings folder without
// trusting what they are: a FIFO must not block the open, a device or a
// folder is not read at all, and no file is read beyond what its reader can
// use, whatever size it has or claims.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class FileRead { Ok, Missing, NotRegular, TooLarge, Failed };

// True when path names a regular file (a link is followed).
bool IsRegularFile(const std::string& path);

// Opens path for reading without waiting (a FIFO does not wait for a writer)
// and keeps the descriptor only when it is a regular file. -1 otherwise, with
// why in result when given; size receives the file's size.
int OpenRegularFile(const std::string& path, uint64_t* size = nullptr, FileRead* result = nullptr);

// OpenRegularFile as a stream for reading ("rb"); nullptr when it fails.
std::FILE* OpenRegularFileStream(const std::string& path);

// Reads at most limit bytes of the regular file at path. A file larger than
// limit is TooLarge and bytes is left empty: it is refused before anything is
// read when its size says so, and as soon as the limit is passed when it grows.
FileRead ReadRegularFile(const std::string& path, size_t limit, std::string& bytes);
FileRead ReadRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes);

// Reads the first limit bytes of the regular file at path (all of it when it
// is shorter): for readers that stop at a limit of their own.
FileRead ReadRegularFilePrefix(const std::string& path, size_t limit, std::string& bytes);
FileRead ReadRegularFilePrefix(const std::string& path, size_t limit, std::vector<uint8_t>& bytes);

// Reads length bytes at offset of the regular file at path; false when the
// file is shorter or is not a regular file.
bool ReadRegularFileRange(const std::string& path, uint64_t offset, uint64_t length,
                          std::vector<uint8_t>& out);
