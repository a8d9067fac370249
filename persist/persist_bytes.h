#pragma once
// The binary form of the persistent files: 32-bit little-endian integers and
// NUL-terminated strings, with no header. Whatever a file lacks at its end
// reads as 0 or as the empty string, so short files load as far as they go.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ByteReader {
  std::string_view bytes;
  size_t at = 0;
};

// The next integer; 0 when fewer than 4 bytes are left (they are used up).
int32_t ReadInt32(ByteReader& reader);
// The bytes up to the next NUL or the end, stepping over the NUL.
std::string_view ReadCString(ByteReader& reader);

void AppendInt32(std::string& out, int32_t value);
// A string ends at its first NUL in the file, so one held in memory is
// written only up to its first NUL: the fields after it keep their places.
void AppendCString(std::string& out, std::string_view text);

// Reads at most maxBytes of the file (a longer file is read only that far);
// false when it cannot be opened or is no regular file (a FIFO, a device, a
// folder), which is never waited on.
bool ReadFileHead(const std::string& path, size_t maxBytes, std::string& bytes);
