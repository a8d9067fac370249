#pragma once
// The two directions of one walk over the saved state: in write direction each
// field is appended to the snapshot buffer, in read direction it is read from
// the bytes of a save file. Integers are 4 bytes little-endian, strings their
// bytes and one NUL; a file that ends early reads as 0 and the empty string.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_string.h"
#include "persist/persist_bytes.h"

struct StateStream {
  std::vector<uint8_t>* buffer = nullptr; // write direction: the snapshot buffer
  size_t position = 0;                    // write direction: where the next byte goes
  ByteReader* file = nullptr;             // read direction: the file's bytes
  bool writing = true;
};

StateStream WritingStream(std::vector<uint8_t>& buffer);
StateStream ReadingStream(ByteReader& file);

// Appends bytes in write direction. The buffer grows only when the state
// outgrows every snapshot taken before, so a steady game allocates nothing.
void PutBytes(StateStream& stream, const void* bytes, size_t size);

// Inline: the walk writes thousands of integers per snapshot.
inline void PutInt(StateStream& stream, int32_t value) {
  std::vector<uint8_t>& buffer = *stream.buffer;
  if (buffer.size() - stream.position < 4) buffer.resize(buffer.size() * 2 + 4);
  uint8_t* at = buffer.data() + stream.position;
  const uint32_t bits = static_cast<uint32_t>(value);
  at[0] = uint8_t(bits);
  at[1] = uint8_t(bits >> 8);
  at[2] = uint8_t(bits >> 16);
  at[3] = uint8_t(bits >> 24);
  stream.position += 4;
}
void PutString(StateStream& stream, std::string_view text);
int32_t GetInt(StateStream& stream);
std::string_view GetString(StateStream& stream);

// One field in either direction: written from, or read into, value.
inline void StreamInt(StateStream& stream, int32_t& value) {
  if (stream.writing)
    PutInt(stream, value);
  else
    value = GetInt(stream);
}
void StreamFlag(StateStream& stream, bool& value); // stored as 1 or 0
template <size_t N> void StreamString(StateStream& stream, FixedString<N>& text) {
  if (stream.writing) {
    PutString(stream, text.view());
  } else {
    text.clear();
    text.append(GetString(stream)); // a longer string keeps its first N bytes
  }
}
void StreamString(StateStream& stream, std::string& text);
