#pragma once
// The LZSS coding of archive entries: a bit stream read most significant bit
// first. Flag 1: an 8-bit literal. Flag 0: an 8-bit ring position p and a
// 4-bit count c, copying c + 2 bytes from a 256-byte ring that starts with
// spaces at positions 0-238 and is written from position 239 on.
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct AtomicFile;

// The ring position where writing starts, and the last position that starts as a space.
constexpr unsigned kLzssRingStart = 239;
constexpr unsigned kLzssRingSize = 256;
// Ring positions below this start as spaces; the others are written before
// they may be used (the decoder starts them at zero).
constexpr unsigned kLzssSpaceCount = 239;
constexpr unsigned kLzssMinMatch = 2;
constexpr unsigned kLzssMaxMatch = 17;

// The most bytes a stream of storedLength bytes can expand to.
uint64_t LzssMaxExpandedLength(uint64_t storedLength);
// The most stored bytes a stream expanding to expandedLength bytes can use
// (every byte a 9-bit literal): a longer stored length is not read.
uint64_t LzssMaxStoredLength(uint64_t expandedLength);

// Decodes in[0, inLength) into out[0, outLength) and returns the number of
// bytes produced. Decoding stops when the input is used up (an incomplete last
// token is dropped) or the output is full; nothing is written past outLength.
size_t ExpandLzssToMemory(const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength);

// Decodes storedLength bytes read from in (positioned at the entry; the file
// may end sooner) into out, writing at most expandedLength bytes. False on a
// read or write error. produced, when given, receives the bytes written.
bool ExpandLzssToFile(std::FILE* in, uint64_t storedLength, uint64_t expandedLength, AtomicFile& out,
                      uint64_t* produced = nullptr);
