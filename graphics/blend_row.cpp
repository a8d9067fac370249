#include "graphics/blend_row.h"

#include <cstring>

#include "graphics/blend_table.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVN_BLEND_X86 1
#endif

// The vector kernels compute T[x][w] = floor(x * w / 255) without the table:
//   floor(x * w / 255) = (x * (257 w + 1)) >> 16   for 0 <= x <= 255, 0 <= w <= 254,
// one high-half multiply per product. 257 w + 1 does not fit 16 bits for
// w = 255 (where the product is x itself), so those lanes are put right
// afterwards. Where both weights vary per pixel the general form
// floor(p / 255) = (p * 0x8081) >> 23 of the product p is used instead.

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

// Pixels equal to the key (blue, green, red) are left alone; the others are
// copied (alpha 255) or blended with the alpha.
void KeyRowTable(uint8_t* dst, const uint8_t* src, int from, int pixels, const uint8_t key[3], int alpha) {
  const uint8_t k0 = key[0], k1 = key[1], k2 = key[2];
  const uint8_t* ta = kBlendTable.t[alpha];
  const uint8_t* tb = kBlendTable.t[255 - alpha];
  for (int i = from; i < pixels; ++i) {
    const uint8_t* s = src + 3 * i;
    if (s[0] == k0 && s[1] == k1 && s[2] == k2) continue;
    uint8_t* d = dst + 3 * i;
    if (alpha == 255) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    } else {
      d[0] = static_cast<uint8_t>(ta[s[0]] + tb[d[0]]);
      d[1] = static_cast<uint8_t>(ta[s[1]] + tb[d[1]]);
      d[2] = static_cast<uint8_t>(ta[s[2]] + tb[d[2]]);
    }
  }
}

#if ORVN_BLEND_X86
#define ORVN_AVX2 __attribute__((target("avx2")))

// Two 16-byte pieces of the mask in one register, each shuffled by its half of
// the pattern so that every byte holds the blue byte of the pixel it belongs to.
ORVN_AVX2 inline __m256i SpreadMask(const uint8_t* low, const uint8_t* high, __m256i pattern) {
  const __m256i pieces =
      _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
  return _mm256_shuffle_epi8(pieces, pattern);
}

// 32 bytes with their 32 mask bytes m: T[s][255 - m] + T[d][m].
ORVN_AVX2 inline void MaskBlend32(uint8_t* d, const uint8_t* s, __m256i m8) {
  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi16(1), ones = _mm256_set1_epi8(-1);
  // Pictures are mostly wholly transparent or wholly opaque: skip or copy those runs.
  if (_mm256_testc_si256(m8, ones)) return;
  const __m256i s8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  if (_mm256_testz_si256(m8, m8)) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), s8);
    return;
  }
  const __m256i d8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
  // m in both bytes of a 16-bit lane is 257 m: the target's weight less one,
  // and minus the source's weight 257 (255 - m) + 1 = 65536 - 257 m.
  const __m256i tLow = _mm256_unpacklo_epi8(m8, m8), tHigh = _mm256_unpackhi_epi8(m8, m8);
  const __m256i low =
      _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(s8, zero), _mm256_sub_epi16(zero, tLow)),
                       _mm256_mulhi_epu16(_mm256_unpacklo_epi8(d8, zero), _mm256_add_epi16(tLow, one)));
  const __m256i high =
      _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(s8, zero), _mm256_sub_epi16(zero, tHigh)),
                       _mm256_mulhi_epu16(_mm256_unpackhi_epi8(d8, zero), _mm256_add_epi16(tHigh, one)));
  __m256i r = _mm256_packus_epi16(low, high);
  // m = 0 is the opaque source, m = 255 the untouched target.
  r = _mm256_blendv_epi8(r, s8, _mm256_cmpeq_epi8(m8, zero));
  r = _mm256_blendv_epi8(r, d8, _mm256_cmpeq_epi8(m8, ones));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), r);
}

// floor(p / 255) of 16-bit products p.
ORVN_AVX2 inline __m256i MulDiv255(__m256i x, __m256i w) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(x, w), _mm256_set1_epi16(int16_t(0x8081))), 7);
}

// 32 bytes with their 32 mask bytes and an opacity: a = T[255 - m][opacity],
// then T[s][a] + T[d][255 - a].
ORVN_AVX2 inline void MaskBlendOpacity32(uint8_t* d, const uint8_t* s, __m256i m8, __m256i opacity) {
  const __m256i zero = _mm256_setzero_si256(), k255 = _mm256_set1_epi16(255);
  const __m256i s8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const __m256i d8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
  const __m256i aLow = MulDiv255(_mm256_sub_epi16(k255, _mm256_unpacklo_epi8(m8, zero)), opacity);
  const __m256i aHigh = MulDiv255(_mm256_sub_epi16(k255, _mm256_unpackhi_epi8(m8, zero)), opacity);
  const __m256i low = _mm256_add_epi16(MulDiv255(_mm256_unpacklo_epi8(s8, zero), aLow),
                                       MulDiv255(_mm256_unpacklo_epi8(d8, zero), _mm256_sub_epi16(k255, aLow)));
  const __m256i high = _mm256_add_epi16(MulDiv255(_mm256_unpackhi_epi8(s8, zero), aHigh),
                                        MulDiv255(_mm256_unpackhi_epi8(d8, zero), _mm256_sub_epi16(k255, aHigh)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_packus_epi16(low, high));
}

// 32 pixels (96 bytes) per step: six 16-byte pieces, piece j taking the mask
// from offset 48 (j / 3) + 15 (j % 3) with the pattern of j % 3. Returns the
// number of pixels done.
template <bool kOpacity>
ORVN_AVX2 int MaskRowAvx2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int pixels, int opacity) {
  const __m256i spread01 = _mm256_setr_epi8(0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15,  //
                                            0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15);
  const __m256i spread20 = _mm256_setr_epi8(0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15,  //
                                            0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15);
  const __m256i spread12 = _mm256_setr_epi8(0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15,  //
                                            0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15);
  const __m256i op = _mm256_set1_epi16(static_cast<int16_t>(opacity));
  int i = 0;
  for (; i + 32 <= pixels; i += 32) {
    const uint8_t* m = mask + 3 * i;
    uint8_t* d = dst + 3 * i;
    const uint8_t* s = src + 3 * i;
    if constexpr (kOpacity) {
      MaskBlendOpacity32(d, s, SpreadMask(m, m + 15, spread01), op);
      MaskBlendOpacity32(d + 32, s + 32, SpreadMask(m + 30, m + 48, spread20), op);
      MaskBlendOpacity32(d + 64, s + 64, SpreadMask(m + 63, m + 78, spread12), op);
    } else {
      MaskBlend32(d, s, SpreadMask(m, m + 15, spread01));
      MaskBlend32(d + 32, s + 32, SpreadMask(m + 30, m + 48, spread20));
      MaskBlend32(d + 64, s + 64, SpreadMask(m + 63, m + 78, spread12));
    }
  }
  return i;
}

// One alpha 1-254 for every byte; both weights fit 16 bits.
ORVN_AVX2 size_t ConstRowAvx2(uint8_t* dst, const uint8_t* src, size_t bytes, int alpha) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wa = _mm256_set1_epi16(static_cast<int16_t>(257 * alpha + 1));
  const __m256i wb = _mm256_set1_epi16(static_cast<int16_t>(257 * (255 - alpha) + 1));
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i s8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i d8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i low = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(s8, zero), wa),
                                         _mm256_mulhi_epu16(_mm256_unpacklo_epi8(d8, zero), wb));
    const __m256i high = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(s8, zero), wa),
                                          _mm256_mulhi_epu16(_mm256_unpackhi_epi8(d8, zero), wb));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(low, high));
  }
  return i;
}

// 8 pixels (24 bytes) per step: the pixels are widened to 32-bit lanes and
// compared with the key, and the result is narrowed back to a byte mask that
// keeps the target where the key matched. Each step reads 32 bytes, so it
// stops 11 pixels before the end, and writes exactly its 24 (a wider store
// would overlap the next step's load and stall it).
template <bool kBlend>
ORVN_AVX2 int KeyRowAvx2(uint8_t* dst, const uint8_t* src, int pixels, const uint8_t key[3], int alpha) {
  const __m256i widenOrder = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
  const __m256i widenBytes = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                              0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i narrowBytes = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                               0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i narrowOrder = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  const __m256i keyLanes = _mm256_set1_epi32(int32_t(key[0] | key[1] << 8 | key[2] << 16));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wa = _mm256_set1_epi16(static_cast<int16_t>(257 * alpha + 1));
  const __m256i wb = _mm256_set1_epi16(static_cast<int16_t>(257 * (255 - alpha) + 1));
  int i = 0;
  for (; i + 11 <= pixels; i += 8) {
    const __m256i s8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 3 * i));
    const __m256i d8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 3 * i));
    const __m256i wide = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(s8, widenOrder), widenBytes);
    const __m256i isKey = _mm256_cmpeq_epi32(wide, keyLanes);
    const __m256i keep = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(isKey, narrowBytes), narrowOrder);
    __m256i drawn = s8;
    if constexpr (kBlend) {
      const __m256i low = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(s8, zero), wa),
                                           _mm256_mulhi_epu16(_mm256_unpacklo_epi8(d8, zero), wb));
      const __m256i high = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(s8, zero), wa),
                                            _mm256_mulhi_epu16(_mm256_unpackhi_epi8(d8, zero), wb));
      drawn = _mm256_packus_epi16(low, high);
    }
    const __m256i out = _mm256_blendv_epi8(drawn, d8, keep);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * i), _mm256_castsi256_si128(out));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 3 * i + 16), _mm256_extracti128_si256(out, 1));
  }
  return i;
}

#endif

BlendKernel ChooseKernel() {
  return BlendKernelAvailable(BlendKernel::Avx2) ? BlendKernel::Avx2 : BlendKernel::Table;
}

}  // namespace

bool BlendKernelAvailable(BlendKernel kernel) {
  switch (kernel) {
    case BlendKernel::Table: return true;
#if ORVN_BLEND_X86
    case BlendKernel::Avx2: return __builtin_cpu_supports("avx2");
#endif
    default: return false;
  }
}

BlendKernel BestBlendKernel() {
  static const BlendKernel best = ChooseKernel();
  return best;
}

void BlendMaskRow(BlendKernel kernel, uint8_t* dst, const uint8_t* src, const uint8_t* mask, int pixels,
                  int opacity, const uint8_t alphaOfMask[256]) {
  int done = 0;
#if ORVN_BLEND_X86
  if (kernel == BlendKernel::Avx2) {
    // T[255 - m][255] is 255 - m: full opacity is no opacity.
    if (opacity == -1 || opacity == 255)
      done = MaskRowAvx2<false>(dst, src, mask, pixels, 0);
    else
      done = MaskRowAvx2<true>(dst, src, mask, pixels, opacity);
  }
#else
  (void)kernel;
  (void)opacity;
#endif
  MaskRowTable(dst, src, mask, done, pixels, alphaOfMask);
}

void BlendConstRow(BlendKernel kernel, uint8_t* dst, const uint8_t* src, size_t bytes, int alpha) {
  // T[s][255] + T[d][0] is s; T[s][0] + T[d][255] is d.
  if (alpha == 255) {
    std::memmove(dst, src, bytes);
    return;
  }
  if (alpha == 0) return;
  size_t done = 0;
#if ORVN_BLEND_X86
  if (kernel == BlendKernel::Avx2) done = ConstRowAvx2(dst, src, bytes, alpha);
#else
  (void)kernel;
#endif
  ConstRowTable(dst, src, done, bytes, alpha);
}

void BlendKeyRow(BlendKernel kernel, uint8_t* dst, const uint8_t* src, int pixels, const uint8_t key[3],
                 int alpha) {
  if (alpha == 0) return;
  int done = 0;
#if ORVN_BLEND_X86
  if (kernel == BlendKernel::Avx2)
    done = alpha == 255 ? KeyRowAvx2<false>(dst, src, pixels, key, 255) : KeyRowAvx2<true>(dst, src, pixels, key, alpha);
#else
  (void)kernel;
#endif
  KeyRowTable(dst, src, done, pixels, key, alpha);
}
