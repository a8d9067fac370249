#pragma once
// Row kernels of the blends: one row of 24-bit pixels at a time, with results
// equal to the blend table (T[src][a] + T[dst][255 - a] per byte). The AVX2
// kernels work on 32 pixels (8 for the key colour) per step and leave the rest
// of a row to the table.
#include <cstddef>
#include <cstdint>

enum class BlendKernel : uint8_t { Table, Avx2 };

bool BlendKernelAvailable(BlendKernel kernel);
// The fastest kernel this processor runs, chosen once.
BlendKernel BestBlendKernel();

// Alpha with mask: for pixel i, m = mask[3 i] (the blue byte of its mask
// pixel) and a = 255 - m, or T[255 - m][opacity] when opacity is not -1.
// alphaOfMask[m] must hold that a for every m.
void BlendMaskRow(BlendKernel kernel, uint8_t* dst, const uint8_t* src, const uint8_t* mask, int pixels,
                  int opacity, const uint8_t alphaOfMask[256]);
// One alpha 0-255 for every byte.
void BlendConstRow(BlendKernel kernel, uint8_t* dst, const uint8_t* src, size_t bytes, int alpha);
// Key colour: pixels equal to key (blue, green, red) are skipped, the others
// copied (alpha 255) or blended with the alpha 0-255.
void BlendKeyRow(BlendKernel kernel, uint8_t* dst, const uint8_t* src, int pixels, const uint8_t key[3],
                 int alpha);
