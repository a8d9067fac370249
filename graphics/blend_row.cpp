#include "graphics/blend_row.h"

#include "graphics/blend_table.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVN_BLEND_AVX2 1
#endif

namespace {

void MaskRowTable(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int from, int pixels,
                  const uint8_t alphaOfMask[256]) {
  for (int i = from; i < pixels; ++i) {
    const int a = alphaOfMask[mask[3 * i]];
    const uint8_t* ta = kBlendTable.t[a];
    const uint8_t* tb = kBlendTable.t[255 - a];
    uint8_t* d = dst + 3 * i;
    const uint8_t* s = src + 3 * i;
    d[0] = static_cast<uint8_t>(ta[s[0]] + tb[d[0]]);
    d[1] = static_cast<uint8_t>(ta[s[1]] + tb[d[1]]);
    d[2] = static_cast<uint8_t>(ta[s[2]] + tb[d[2]]);
  }
}

void ConstRowTable(uint8_t* dst, const uint8_t* src, size_t from, size_t bytes, int alpha) {
  const uint8_t* ta = kBlendTable.t[alpha];
  const uint8_t* tb = kBlendTable.t[255 - alpha];
  for (size_t i = from; i < bytes; ++i) dst[i] = static_cast<uint8_t>(ta[src[i]] + tb[dst[i]]);
}

#if ORVN_BLEND_AVX2

// x * w / 255 rounded down, in 16-bit lanes (x * w never exceeds 65025).
__attribute__((target("avx2"))) inline __m256i MulDiv255(__m256i x, __m256i w) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(x, w), _mm256_set1_epi16(int16_t(0x8081))), 7);
}

// 16 bytes of source and target with 16 alpha bytes: T[s][a] + T[d][255 - a].
__attribute__((target("avx2"))) inline void Blend16(uint8_t* d, const uint8_t* s, __m256i a16) {
  const __m256i k255 = _mm256_set1_epi16(255);
  const __m256i s16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
  const __m256i d16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d)));
  const __m256i r = _mm256_add_epi16(MulDiv255(s16, a16), MulDiv255(d16, _mm256_sub_epi16(k255, a16)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                   _mm_packus_epi16(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1)));
}

// 16 pixels (48 bytes) per step. The blue byte of each mask pixel is spread
// over the three bytes of its pixel with byte shuffles of the mask loaded at
// offsets 0, 15 and 30. Returns the number of pixels done.
template <bool kOpacity>
__attribute__((target("avx2"))) int MaskRowAvx2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int pixels,
                                                int opacity) {
  const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15);
  const __m128i spread1 = _mm_setr_epi8(0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15);
  const __m128i spread2 = _mm_setr_epi8(0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15);
  const __m256i k255 = _mm256_set1_epi16(255);
  const __m256i op = _mm256_set1_epi16(static_cast<int16_t>(opacity));
  int i = 0;
  for (; i + 16 <= pixels; i += 16) {
    const uint8_t* m = mask + 3 * i;
    const __m128i spread[3] = {
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m)), spread0),
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 15)), spread1),
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 30)), spread2)};
    for (int k = 0; k < 3; ++k) {
      __m256i a16 = _mm256_sub_epi16(k255, _mm256_cvtepu8_epi16(spread[k]));
      if constexpr (kOpacity) a16 = MulDiv255(a16, op);
      Blend16(dst + 3 * i + 16 * k, src + 3 * i + 16 * k, a16);
    }
  }
  return i;
}

__attribute__((target("avx2"))) size_t ConstRowAvx2(uint8_t* dst, const uint8_t* src, size_t bytes, int alpha) {
  const __m256i a16 = _mm256_set1_epi16(static_cast<int16_t>(alpha));
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) Blend16(dst + i, src + i, a16);
  return i;
}

#endif

}  // namespace

bool FastBlendAvailable() {
#if ORVN_BLEND_AVX2
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

void BlendMaskRowTable(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int pixels,
                       const uint8_t alphaOfMask[256]) {
  MaskRowTable(dst, src, mask, 0, pixels, alphaOfMask);
}

void BlendConstRowTable(uint8_t* dst, const uint8_t* src, size_t bytes, int alpha) {
  ConstRowTable(dst, src, 0, bytes, alpha);
}

void BlendMaskRow(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int pixels) {
  static constexpr struct Inverse {
    uint8_t v[256];
    constexpr Inverse() : v() {
      for (int m = 0; m < 256; ++m) v[m] = static_cast<uint8_t>(255 - m);
    }
  } kInverse;
  int done = 0;
#if ORVN_BLEND_AVX2
  if (FastBlendAvailable()) done = MaskRowAvx2<false>(dst, src, mask, pixels, 0);
#endif
  MaskRowTable(dst, src, mask, done, pixels, kInverse.v);
}

void BlendMaskRowWithOpacity(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int pixels, int opacity,
                             const uint8_t alphaOfMask[256]) {
  int done = 0;
#if ORVN_BLEND_AVX2
  if (FastBlendAvailable()) done = MaskRowAvx2<true>(dst, src, mask, pixels, opacity);
#else
  (void)opacity;
#endif
  MaskRowTable(dst, src, mask, done, pixels, alphaOfMask);
}

void BlendConstRow(uint8_t* dst, const uint8_t* src, size_t bytes, int alpha) {
  size_t done = 0;
#if ORVN_BLEND_AVX2
  if (FastBlendAvailable()) done = ConstRowAvx2(dst, src, bytes, alpha);
#endif
  ConstRowTable(dst, src, done, bytes, alpha);
}
