#pragma once
// Test helpers for archives: archive bytes from literal entries, small BMP
// files, and bit strings written most significant bit first.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FixtureEntry {
  std::string name;             // stored as given (CP932 bytes)
  uint8_t kind = 0;             // ignored in plain archives
  std::string payload;          // the stored bytes
  int64_t expandedLength = -1;  // -1: the payload's size
  int64_t offset = -1;          // -1: the payloads back to back after the index
};

// The bytes of an archive (or plain archive) holding these entries.
std::string BuildArchiveBytes(const std::vector<FixtureEntry>& entries, bool plain = false);

// A 24-bit BMP file with the plain 54-byte header; colour(x, y) gives pixel
// (x, y counted from the top-left) as 0xRRGGBB.
std::string MakeBmp24(int width, int height, const std::function<uint32_t(int, int)>& colour);

// Bytes from a text of '0' and '1' (other characters are skipped), most
// significant bit first, the last byte padded with zero bits.
std::string BitBytes(const std::string& bits);
// value as `width` bits (zeros above bit 31), for building bit texts.
std::string Bits(uint32_t value, unsigned width);
