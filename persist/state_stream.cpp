// The field readers and writers of the saved state, shared by both directions
// of the walk.
#include "persist/state_stream.h"

#include <algorithm>
#include <cstring>

StateStream WritingStream(std::vector<uint8_t>& buffer) {
  return StateStream{.buffer = &buffer, .position = 0, .file = nullptr, .writing = true};
}

StateStream ReadingStream(ByteReader& file) {
  return StateStream{.buffer = nullptr, .position = 0, .file = &file, .writing = false};
}

void PutBytes(StateStream& stream, const void* bytes, size_t size) {
  std::vector<uint8_t>& buffer = *stream.buffer;
  // The buffer's size is the room available and position marks how much is used, so the
  // subtraction needs position to stay within the size. With 100 bytes, position 90 and 30 to add,
  // the 10 left are too few and the size becomes max(200, 120) = 200.
  if (buffer.size() - stream.position < size)
    buffer.resize(std::max(buffer.size() * 2, stream.position + size));
  // An empty string_view may hold a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (size > 0) std::memcpy(buffer.data() + stream.position, bytes, size);
  stream.position += size;
}

void PutString(StateStream& stream, std::string_view text) {
  text = text.substr(0, text.find('\0')); // the NUL ends it in the file
  PutBytes(stream, text.data(), text.size());
  const uint8_t nul = 0;
  PutBytes(stream, &nul, 1);
}

int32_t GetInt(StateStream& stream) { return ReadInt32(*stream.file); }

std::string_view GetString(StateStream& stream) { return ReadCString(*stream.file); }

// Any nonzero integer reads as true, so a stored 7 is written back as 1.
void StreamFlag(StateStream& stream, bool& value) {
  if (stream.writing)
    PutInt(stream, value ? 1 : 0);
  else
    value = GetInt(stream) != 0;
}

void StreamString(StateStream& stream, std::string& text) {
  if (stream.writing)
    PutString(stream, text);
  else
    text.assign(GetString(stream));
}
