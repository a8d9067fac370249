#pragma once
// Row kernels of the transition effects. Each works on a run of bytes of
// 24-bit rows and gives results equal to the blend table; the AVX2 forms take
// 32 bytes per step and leave the rest to the table.
#include <cstddef>
#include <cstdint>

#include "graphics/blend_row.h"

// Cross-fade: out[i] = T[255 - a][old[i]] + T[a][new[i]], where a is alpha[0]
// for the even bytes of the run and alpha[1] for the odd ones.
void CrossFadeRow(BlendKernel kernel, uint8_t* out, const uint8_t* oldBytes, const uint8_t* newBytes,
                  size_t bytes, const uint8_t alpha[2]);

// Mask wipe: dst[i] = src[i] where mask[i] <= threshold, else dst[i] stays.
void MaskWipeRow(BlendKernel kernel, uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t bytes,
                 uint8_t threshold);

// Mask cross-fade: with a = threshold - mask[i] cut to 0-255,
// out[i] = T[255 - a][old[i]] + T[a][new[i]]. threshold is 0-511.
void MaskFadeRow(BlendKernel kernel, uint8_t* out, const uint8_t* oldBytes, const uint8_t* newBytes,
                 const uint8_t* mask, size_t bytes, int threshold);
