#pragma once
// A short text of at most N bytes held in place, so that the parameter readers
// of the interpreter step never allocate.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

template <size_t N>
struct FixedString {
  char data[N + 1] = {};
  uint16_t size = 0;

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
