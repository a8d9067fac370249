// The text window's rectangle kernels: the window colour tint and the text
// coverage blend and store, each with a blend-table form and an AVX2 form.
#include "text/text_rows.h"

#include <algorithm>
#include <cstring>

#include "graphics/blend_table.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVN_TEXT_X86 1
#endif

// The tint splits 32 bytes into their even and odd bytes, each in the low half
// of a 16-bit lane, and computes T[x][w] = (x * (257 w + 1)) >> 16 with one
// high-half multiply; w = 255 (where the product is x itself) does not fit 16
// bits, so those bytes keep their value. The text kernels widen 16 bytes to
// 16-bit lanes and take floor(p / 255) = (p * 0x8081) >> 23 of each product p,
// since both factors vary. A pixel's coverage is spread to its three bytes
// with a byte shuffle.

namespace {

const uint8_t* TintRowOf(uint32_t rgb, int channel) { return kBlendTable.t[(rgb >> (8 * channel)) & 0xFF]; }

void TintRectTable(uint8_t* first, ptrdiff_t stride, int rows, size_t from, int pixels, uint32_t rgb) {
  const uint8_t* tint[3] = {TintRowOf(rgb, 0), TintRowOf(rgb, 1), TintRowOf(rgb, 2)};
  const size_t bytes = size_t(pixels) * 3;
  for (int y = 0; y < rows; ++y) {
    uint8_t* p = first + y * stride;
    int k = int(from % 3); // the channel of the byte
    for (size_t i = from; i < bytes; ++i) {
      p[i] = tint[k][p[i]];
      k = k == 2 ? 0 : k + 1;
    }
  }
}

void BlendCoverageRowTable(uint8_t* p, const uint8_t* coverage, int count, bool shadow, bool shadeNext,
                           uint32_t rgb) {
  const auto& T = kBlendTable.t;
  const uint8_t* tint[3] = {TintRowOf(rgb, 0), TintRowOf(rgb, 1), TintRowOf(rgb, 2)};
  uint8_t left = 0;
  for (int i = 0; i < count; ++i, p += 3) {
    if (left)
      for (int k = 0; k < 3; ++k)
        p[k] = T[p[k]][255 - left];
    const uint8_t c = coverage[i];
    for (int k = 0; k < 3; ++k)
      p[k] = uint8_t(std::min(255, T[p[k]][255 - c] + tint[k][c]));
    left = shadow ? c : 0;
  }
  if (shadeNext && left)
    for (int k = 0; k < 3; ++k)
      p[k] = T[p[k]][255 - left];
}

void StoreCoverageRowTable(uint8_t* layer, uint8_t* map, const uint8_t* coverage, int count, uint32_t rgb) {
  const uint8_t* tint[3] = {TintRowOf(rgb, 0), TintRowOf(rgb, 1), TintRowOf(rgb, 2)};
  for (int i = 0; i < count; ++i) {
    const uint8_t c = coverage[i];
    if (c == 0) continue;
    map[i] = c;
    for (int k = 0; k < 3; ++k)
      layer[3 * i + k] = tint[k][c];
  }
}

#if ORVN_TEXT_X86
#define ORVN_AVX2 __attribute__((target("avx2")))

ORVN_AVX2 size_t TintRectAvx2(uint8_t* first, ptrdiff_t stride, int rows, int pixels, uint32_t rgb) {
  const size_t bytes = size_t(pixels) * 3, whole = bytes / 32 * 32;
  if (whole == 0) return 0;
  // Weights and kept bytes of a 32-byte step by the channel of its first byte.
  alignas(32) uint16_t even[3][16], odd[3][16];
  alignas(32) uint8_t keep[3][32];
  bool anyKept = false;
  for (int phase = 0; phase < 3; ++phase)
    for (int b = 0; b < 32; ++b) {
      const uint32_t w = (rgb >> (8 * ((phase + b) % 3))) & 0xFF;
      const uint16_t weight = w == 255 ? 0 : uint16_t(257 * w + 1);
      // Written apart, not through a choice of arrays: the sanitizer build misreads that index.
      if (b % 2)
        odd[phase][b / 2] = weight;
      else
        even[phase][b / 2] = weight;
      keep[phase][b] = w == 255 ? 0xFF : 0;
      anyKept = anyKept || w == 255;
    }
  __m256i wEven[3], wOdd[3], kept[3];
  for (int phase = 0; phase < 3; ++phase) {
    wEven[phase] = _mm256_load_si256(reinterpret_cast<const __m256i*>(even[phase]));
    wOdd[phase] = _mm256_load_si256(reinterpret_cast<const __m256i*>(odd[phase]));
    kept[phase] = _mm256_load_si256(reinterpret_cast<const __m256i*>(keep[phase]));
  }
  const __m256i low = _mm256_set1_epi16(0x00FF);
  for (int y = 0; y < rows; ++y) {
    uint8_t* p = first + y * stride;
    int phase = 0;
    for (size_t i = 0; i < whole; i += 32, phase = phase == 0 ? 2 : phase - 1) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
      const __m256i e = _mm256_mulhi_epu16(_mm256_and_si256(x, low), wEven[phase]);
      const __m256i o = _mm256_mulhi_epu16(_mm256_srli_epi16(x, 8), wOdd[phase]);
      __m256i r = _mm256_or_si256(e, _mm256_slli_epi16(o, 8));
      if (anyKept) r = _mm256_blendv_epi8(r, x, kept[phase]);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), r);
    }
  }
  return whole;
}

ORVN_AVX2 inline __m256i MulDiv255(__m256i x, __m256i w) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(x, w), _mm256_set1_epi16(int16_t(0x8081))),
                           7);
}

ORVN_AVX2 inline __m128i Narrow(__m256i v) {
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08));
}

// The three 16-byte pieces of 16 pixels: byte b of piece q belongs to pixel
// (16 q + b) / 3 and has the channel (16 q + b) % 3.
struct PixelPieces {
  __m128i spread[3];
  __m256i colour[3]; // the colour's channel of each byte, in 16-bit lanes
};

ORVN_AVX2 inline PixelPieces MakePieces(uint32_t rgb) {
  const __m128i channels = _mm_cvtsi32_si128(int(rgb & 0xFFFFFF));
  return PixelPieces{{_mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
                      _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
                      _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)},
                     {_mm256_cvtepu8_epi16(_mm_shuffle_epi8(
                          channels, _mm_setr_epi8(0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0))),
                      _mm256_cvtepu8_epi16(_mm_shuffle_epi8(
                          channels, _mm_setr_epi8(1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1))),
                      _mm256_cvtepu8_epi16(_mm_shuffle_epi8(
                          channels, _mm_setr_epi8(2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2)))}};
}

// Copies n bytes, 16 <= n <= 48, in 16-byte pieces (the last one overlapping).
ORVN_AVX2 inline void CopyPieces(uint8_t* to, const uint8_t* from, size_t n) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 16));
  if (n > 32) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), b);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16), c);
}

// Copies n bytes, n <= 48, without a call for the usual sizes.
ORVN_AVX2 inline void CopyShort(uint8_t* to, const uint8_t* from, size_t n) {
  if (n >= 16)
    CopyPieces(to, from, n);
  else
    std::memcpy(to, from, n);
}

// Loaded at kFreshLanes + 16 - k: lanes below k are 0, the others 0xFF.
alignas(32) constexpr uint8_t kFreshLanes[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Up to 16 coverage values from s; the ones past count read as 0.
ORVN_AVX2 inline __m128i LoadCoverage(const uint8_t* coverage, int s, int count) {
  if (s + 16 <= count) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + s));
  alignas(16) uint8_t part[16] = {};
  std::memcpy(part, coverage + s, size_t(std::max(0, std::min(16, count - s))));
  return _mm_load_si128(reinterpret_cast<const __m128i*>(part));
}

// 16 pixels (48 bytes at d) with their coverage and the coverage of the pixel
// to the left of each (prev).
template <bool kWhite>
ORVN_AVX2 inline void BlendPixels16(uint8_t* d, __m128i cur, __m128i prev, bool shadow,
                                    const PixelPieces& k) {
  const __m256i k255 = _mm256_set1_epi16(255);
  for (int q = 0; q < 3; ++q) {
    __m256i x = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 16 * q)));
    if (shadow)
      x = MulDiv255(x, _mm256_sub_epi16(k255, _mm256_cvtepu8_epi16(_mm_shuffle_epi8(prev, k.spread[q]))));
    const __m256i c = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(cur, k.spread[q]));
    // T[255][c] is c: white text adds its coverage.
    x = _mm256_add_epi16(MulDiv255(x, _mm256_sub_epi16(k255, c)), kWhite ? c : MulDiv255(k.colour[q], c));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * q), Narrow(x));
  }
}

template <bool kWhite>
ORVN_AVX2 void BlendCoverageRectAvx2(uint8_t* first, ptrdiff_t stride, const uint8_t* coverage,
                                     ptrdiff_t coverageStride, int rows, int count, bool shadow,
                                     bool shadeNext, uint32_t rgb) {
  const PixelPieces pieces = MakePieces(rgb);
  // The shaded pixel after the last is one more pixel of coverage 0.
  const int n = count + (shadow && shadeNext ? 1 : 0);
  for (int y = 0; y < rows; ++y) {
    uint8_t* row = first + y * stride;
    const uint8_t* cov = coverage + y * coverageStride;
    uint8_t carry = 0; // the coverage of the pixel before the step
    for (int s = 0; s < n; s += 16) {
      const __m128i zero = _mm_setzero_si128();
      __m128i cur, prev;
      int at = s; // the first pixel of the 16 the step works on
      if (s + 16 <= count) {
        cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov + s));
        prev = shadow ? _mm_or_si128(_mm_slli_si128(cur, 1), _mm_cvtsi32_si128(carry)) : zero;
        carry = uint8_t(_mm_extract_epi8(cur, 15));
      } else if (count >= 16) {
        // The last step takes the 16 pixels that end the run; those done
        // before get no coverage and no shadow, which leaves them as they are.
        at = n - 16;
        const int done = s - at;
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov + count - 16));
        if (n > count) v = _mm_srli_si128(v, 1); // the shaded pixel after the last has coverage 0
        const __m128i fresh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFreshLanes + 16 - done));
        cur = _mm_and_si128(v, fresh);
        prev = shadow ? _mm_or_si128(_mm_and_si128(_mm_slli_si128(v, 1), fresh),
                                     _mm_cvtsi32_si128(done == 0 ? carry : 0))
                      : zero;
      } else {
        cur = LoadCoverage(cov, s, count);
        prev = shadow ? _mm_or_si128(_mm_slli_si128(cur, 1), _mm_cvtsi32_si128(carry)) : zero;
      }
      const __m128i any = _mm_or_si128(cur, prev);
      if (_mm_testz_si128(any, any)) continue; // no text and no shadow: nothing changes
      const int m = std::min(16, n - at);
      if (m == 16) {
        BlendPixels16<kWhite>(row + 3 * at, cur, prev, shadow, pieces);
      } else {
        alignas(16) uint8_t part[48] = {};
        CopyShort(part, row + 3 * at, size_t(3 * m));
        BlendPixels16<kWhite>(part, cur, prev, shadow, pieces);
        CopyShort(row + 3 * at, part, size_t(3 * m));
      }
    }
  }
}

template <bool kWhite>
ORVN_AVX2 void StoreCoverageRectAvx2(uint8_t* layerFirst, ptrdiff_t layerStride, uint8_t* mapFirst,
                                     ptrdiff_t mapStride, const uint8_t* coverage, ptrdiff_t coverageStride,
                                     int rows, int count, uint32_t rgb) {
  const PixelPieces pieces = MakePieces(rgb);
  const __m128i zero = _mm_setzero_si128();
  for (int y = 0; y < rows; ++y) {
    uint8_t* layer = layerFirst + y * layerStride;
    uint8_t* map = mapFirst + y * mapStride;
    const uint8_t* cov = coverage + y * coverageStride;
    for (int step = 0; step < count; step += 16) {
      // The last step of a row of 16 or more overlaps the one before: storing twice changes nothing.
      const int s = step + 16 > count && count >= 16 ? count - 16 : step;
      const __m128i cur = LoadCoverage(cov, s, count);
      if (_mm_testz_si128(cur, cur)) continue;
      const __m128i zeroes = _mm_cmpeq_epi8(cur, zero); // where the old values stay
      const int m = std::min(16, count - s);
      alignas(16) uint8_t mapPart[16] = {}, layerPart[48] = {};
      uint8_t* mapAt = map + s;
      uint8_t* layerAt = layer + 3 * s;
      if (m < 16) {
        std::memcpy(mapPart, mapAt, size_t(m));
        CopyShort(layerPart, layerAt, size_t(3 * m));
        mapAt = mapPart;
        layerAt = layerPart;
      }
      const __m128i oldMap = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mapAt));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(mapAt), _mm_blendv_epi8(cur, oldMap, zeroes));
      for (int q = 0; q < 3; ++q) {
        const __m128i c = _mm_shuffle_epi8(cur, pieces.spread[q]);
        // T[255][c] is c: white text stores its coverage.
        const __m128i value = kWhite ? c : Narrow(MulDiv255(pieces.colour[q], _mm256_cvtepu8_epi16(c)));
        __m128i* at = reinterpret_cast<__m128i*>(layerAt + 16 * q);
        _mm_storeu_si128(at, _mm_blendv_epi8(value, _mm_loadu_si128(at), _mm_cmpeq_epi8(c, zero)));
      }
      if (m < 16) {
        std::memcpy(map + s, mapPart, size_t(m));
        CopyShort(layer + 3 * s, layerPart, size_t(3 * m));
      }
    }
  }
}
#endif

} // namespace

void TintRect(BlendKernel kernel, uint8_t* first, ptrdiff_t stride, int rows, int pixels, uint32_t rgb) {
  if (rows <= 0 || pixels <= 0) return;
  size_t done = 0;
#if ORVN_TEXT_X86
  if (kernel == BlendKernel::Avx2) done = TintRectAvx2(first, stride, rows, pixels, rgb);
#else
  (void)kernel;
#endif
  TintRectTable(first, stride, rows, done, pixels, rgb);
}

void BlendCoverageRect(BlendKernel kernel, uint8_t* first, ptrdiff_t stride, const uint8_t* coverage,
                       ptrdiff_t coverageStride, int rows, int count, bool shadow, bool shadeNext,
                       uint32_t rgb) {
  if (rows <= 0 || count <= 0) return;
#if ORVN_TEXT_X86
  if (kernel == BlendKernel::Avx2) {
    if ((rgb & 0xFFFFFF) == 0xFFFFFF)
      BlendCoverageRectAvx2<true>(first, stride, coverage, coverageStride, rows, count, shadow, shadeNext,
                                  rgb);
    else
      BlendCoverageRectAvx2<false>(first, stride, coverage, coverageStride, rows, count, shadow, shadeNext,
                                   rgb);
    return;
  }
#else
  (void)kernel;
#endif
  for (int y = 0; y < rows; ++y)
    BlendCoverageRowTable(first + y * stride, coverage + y * coverageStride, count, shadow, shadeNext, rgb);
}

void StoreCoverageRect(BlendKernel kernel, uint8_t* layerFirst, ptrdiff_t layerStride, uint8_t* mapFirst,
                       ptrdiff_t mapStride, const uint8_t* coverage, ptrdiff_t coverageStride, int rows,
                       int count, uint32_t rgb) {
  if (rows <= 0 || count <= 0) return;
#if ORVN_TEXT_X86
  if (kernel == BlendKernel::Avx2) {
    if ((rgb & 0xFFFFFF) == 0xFFFFFF)
      StoreCoverageRectAvx2<true>(layerFirst, layerStride, mapFirst, mapStride, coverage, coverageStride,
                                  rows, count, rgb);
    else
      StoreCoverageRectAvx2<false>(layerFirst, layerStride, mapFirst, mapStride, coverage, coverageStride,
                                   rows, count, rgb);
    return;
  }
#else
  (void)kernel;
#endif
  for (int y = 0; y < rows; ++y)
    StoreCoverageRowTable(layerFirst + y * layerStride, mapFirst + y * mapStride,
                          coverage + y * coverageStride, count, rgb);
}
