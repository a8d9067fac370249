#pragma once
// Rectangle kernels of the text window: the window colour over the
// background, and text coverage blended into a picture or stored in the text
// layer. Each gives results equal to the blend table T; the AVX2 forms work on
// 32 bytes (the tint) or 16 pixels (the text) per step. Rows are given by
// their first pixel and the distance in bytes to the next row processed
// (negative when a bottom-up picture is walked top-down).
#include <cstddef>
#include <cstdint>

#include "graphics/blend_row.h"

// Multiplies rows of 24-bit pixels by the colour 0xRRGGBB: blue becomes
// T[B][blue], green T[G][green], red T[R][red].
void TintRect(BlendKernel kernel, uint8_t* first, ptrdiff_t stride, int rows, int pixels, uint32_t rgb);

// Blends rows of text coverage (count values a row) in the colour 0xRRGGBB
// into 24-bit pixels, left to right: each channel d of pixel i becomes
// T[d][255 - c] + T[colour][c] (never above 255). With shadow, pixel i > 0 is
// first darkened by the coverage of pixel i - 1 (T[d][255 - that]); with
// shadow and shadeNext, so is the pixel after the last one, which must exist
// and is not blended itself.
void BlendCoverageRect(BlendKernel kernel, uint8_t* first, ptrdiff_t stride, const uint8_t* coverage,
                       ptrdiff_t coverageStride, int rows, int count, bool shadow, bool shadeNext,
                       uint32_t rgb);

// The text layer's memory of rows of coverage: where a value c is not 0, the
// coverage map takes c and the layer pixel T[colour][c] per channel; where it
// is 0 both keep what they held.
void StoreCoverageRect(BlendKernel kernel, uint8_t* layerFirst, ptrdiff_t layerStride, uint8_t* mapFirst,
                       ptrdiff_t mapStride, const uint8_t* coverage, ptrdiff_t coverageStride, int rows,
                       int count, uint32_t rgb);
