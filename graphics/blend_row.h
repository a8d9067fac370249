#pragma once
// Row kernels of the blends: one row of 24-bit pixels at a time, results equal
// to the blend table (T[src][a] + T[dst][255 - a] per channel). On processors
// with AVX2 they run 16 pixels per step; the rest of a row goes through the table.
#include <cstddef>
#include <cstdint>

// Alpha with mask: for pixel i, m = mask[3 i] (the blue byte of the mask
// pixel), a = 255 - m.
void BlendMaskRow(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int pixels);
// The same with an opacity 0-255: a = T[255 - m][opacity]. alphaOfMask[m] holds
// that value for the scalar part of the row.
void BlendMaskRowWithOpacity(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int pixels, int opacity,
                             const uint8_t alphaOfMask[256]);
// A constant alpha 0-255 for every byte: dst = T[src][alpha] + T[dst][255 - alpha].
void BlendConstRow(uint8_t* dst, const uint8_t* src, size_t bytes, int alpha);

// The same kernels through the table alone, for the processors without AVX2
// and for checking the fast ones.
void BlendMaskRowTable(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int pixels,
                       const uint8_t alphaOfMask[256]);
void BlendConstRowTable(uint8_t* dst, const uint8_t* src, size_t bytes, int alpha);
// Whether the fast kernels are in use on this processor.
bool FastBlendAvailable();
