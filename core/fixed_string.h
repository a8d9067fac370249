#pragma once
// A short text of at most N bytes held in place, so that the parameter readers
// of the interpreter step never allocate.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Only the bytes up to the terminator are ever written or copied: the readers
// make several of these per statement, and each should cost what it holds,
// not its capacity.
template <size_t N>
struct FixedString {
  char data[N + 1];
  uint16_t size = 0;

  FixedString() { data[0] = 0; }
  FixedString(const FixedString& other) : size(other.size) { std::memcpy(data, other.data, size + 1u); }
  FixedString& operator=(const FixedString& other) {
    size = other.size;
    std::memmove(data, other.data, size + 1u);
    return *this;
  }

  std::string_view view() const { return {data, size}; }
  bool full() const { return size >= N; }
  void clear() {
    size = 0;
    data[0] = 0;
  }
  void push(char c) {
    if (size < N) {
      data[size++] = c;
      data[size] = 0;
    }
  }
  // Appends as much as fits.
  void append(std::string_view s) {
    size_t n = s.size() < N - size ? s.size() : N - size;
    std::memcpy(data + size, s.data(), n);
    size = static_cast<uint16_t>(size + n);
    data[size] = 0;
  }
  void assign(std::string_view s) {
    clear();
    append(s);
  }
};

using NameToken = FixedString<254>;
// A string parameter: at most 255 bytes, as the readers deliver it.
using StringParam = FixedString<255>;
