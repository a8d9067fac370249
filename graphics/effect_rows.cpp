/*
 * Blends or replaces runs of pixel bytes for three transitions: a fade at fixed weights, a wipe
 * through a mask and a fade whose weight comes from a mask. The public functions at the end let an
 * AVX2 kernel take the whole 32-byte blocks; it returns the index it reached, and a table loop
 * carries on from there to the end of the run. Both paths must give the same byte for the same
 * input, or a seam would show where they meet. No state is kept between calls.
 */
#include "graphics/effect_rows.h"

#include "graphics/blend_table.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVN_EFFECT_X86 1
#endif

// The vector kernels split 32 bytes into their even and odd bytes, each in the
// low half of a 16-bit lane, and compute T[x][w] = floor(x * w / 255) as
// (x * (257 w + 1)) >> 16, one high-half multiply per product. That weight
// does not fit 16 bits for w = 255, where the product is x itself: lanes whose
// alpha is 0 or 255 take the old or the new byte unchanged afterwards.

namespace {

// The two products are floored separately and their sum cannot pass 255, since the weights add up
// to 255. With old 200, new 100 and alpha 100 this gives floor(200 * 155 / 255) + floor(100 * 100
// / 255) = 121 + 39 = 160.
void CrossFadeTable(uint8_t* out, const uint8_t* o, const uint8_t* n, size_t from, size_t bytes,
                    const uint8_t alpha[2]) {
  const uint8_t* oldWeight[2] = {kBlendTable.t[255 - alpha[0]], kBlendTable.t[255 - alpha[1]]};
  const uint8_t* newWeight[2] = {kBlendTable.t[alpha[0]], kBlendTable.t[alpha[1]]};
  // The parity of i picks the alpha, so from must count from the start of the run; the vector
  // kernel stops at a multiple of 32, which keeps even and odd in step.
  for (size_t i = from; i < bytes; ++i)
    out[i] = static_cast<uint8_t>(oldWeight[i & 1][o[i]] + newWeight[i & 1][n[i]]);
}

void MaskWipeTable(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t from, size_t bytes,
                   uint8_t threshold) {
  // The comparison is inclusive: threshold 0 already takes the bytes whose mask is 0, and 255
  // takes the whole run.
  for (size_t i = from; i < bytes; ++i)
    if (mask[i] <= threshold) dst[i] = src[i];
}

void MaskFadeTable(uint8_t* out, const uint8_t* o, const uint8_t* n, const uint8_t* mask, size_t from,
                   size_t bytes, int threshold) {
  for (size_t i = from; i < bytes; ++i) {
    // The difference needs a signed int, as it runs from -255 to 511 before the cut to a table
    // index.
    int a = threshold - mask[i];
    a = a < 0 ? 0 : a > 255 ? 255 : a;
    out[i] = static_cast<uint8_t>(kBlendTable.t[255 - a][o[i]] + kBlendTable.t[a][n[i]]);
  }
}

#if ORVN_EFFECT_X86
// Lets single functions use AVX2 while the rest is built for the baseline processor; they may run
// only where AVX2 is present.
#define ORVN_AVX2 __attribute__((target("avx2")))

// Even bytes (low) and odd bytes (high) of old and new, weighted and joined.
ORVN_AVX2 inline __m256i WeighBytes(__m256i o8, __m256i n8, __m256i wOldEven, __m256i wNewEven,
                                    __m256i wOldOdd, __m256i wNewOdd) {
  // Masking leaves the even byte of each 16-bit lane and the shift by 8 further down leaves the
  // odd one, both zero-extended as the unsigned multiply needs.
  const __m256i low = _mm256_set1_epi16(0x00FF);
  const __m256i even = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(o8, low), wOldEven),
                                        _mm256_mulhi_epu16(_mm256_and_si256(n8, low), wNewEven));
  const __m256i odd = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_srli_epi16(o8, 8), wOldOdd),
                                       _mm256_mulhi_epu16(_mm256_srli_epi16(n8, 8), wNewOdd));
  // Each weighted sum is at most 255, so no lane spills into its neighbour and a plain OR joins
  // the halves.
  return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

// kExtremes adds the two blends that repair alpha 0 and 255; without it neither alpha may have
// those values.
template <bool kExtremes>
ORVN_AVX2 size_t CrossFadeAvx2(uint8_t* out, const uint8_t* o, const uint8_t* n, size_t bytes,
                               const uint8_t alpha[2]) {
  const int a0 = alpha[0], a1 = alpha[1];
  // The cast keeps the low 16 bits, which the multiply reads as unsigned. For alpha 100 the
  // weights are 39836 and 25701, and an old byte of 200 gives 200 * 39836 >> 16 = 121, as in the
  // table. For alpha 0 the old weight 65536 wraps to 0.
  const __m256i wOldEven = _mm256_set1_epi16(static_cast<int16_t>(257 * (255 - a0) + 1));
  const __m256i wNewEven = _mm256_set1_epi16(static_cast<int16_t>(257 * a0 + 1));
  const __m256i wOldOdd = _mm256_set1_epi16(static_cast<int16_t>(257 * (255 - a1) + 1));
  const __m256i wNewOdd = _mm256_set1_epi16(static_cast<int16_t>(257 * a1 + 1));
  // Byte masks of the lanes that keep the old byte (alpha 0) or take the new one (alpha 255).
  const __m256i takeOld =
      _mm256_set1_epi16(static_cast<int16_t>((a0 == 0 ? 0x00FF : 0) | (a1 == 0 ? 0xFF00 : 0)));
  const __m256i takeNew =
      _mm256_set1_epi16(static_cast<int16_t>((a0 == 255 ? 0x00FF : 0) | (a1 == 255 ? 0xFF00 : 0)));
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i o8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o + i));
    const __m256i n8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + i));
    __m256i r = WeighBytes(o8, n8, wOldEven, wNewEven, wOldOdd, wNewOdd);
    if constexpr (kExtremes) {
      // The two masks never overlap, as one alpha cannot be both 0 and 255. Alphas {0, 255} give
      // 0x00FF and 0xFF00: even bytes old, odd bytes new.
      r = _mm256_blendv_epi8(r, o8, takeOld);
      r = _mm256_blendv_epi8(r, n8, takeNew);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), r);
  }
  return i;
}

ORVN_AVX2 size_t MaskWipeAvx2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t bytes,
                              uint8_t threshold) {
  const __m256i t = _mm256_set1_epi8(static_cast<char>(threshold));
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i m8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
    // AVX2 compares bytes only as signed for greater-than, so the unsigned m <= t is tested as
    // min(m, t) == m.
    const __m256i take = _mm256_cmpeq_epi8(_mm256_min_epu8(m8, t), m8);
    // No byte of this block is taken, so dst is left without a load or store.
    if (_mm256_testz_si256(take, take)) continue;
    const __m256i d8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i s8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_blendv_epi8(d8, s8, take));
  }
  return i;
}

ORVN_AVX2 size_t MaskFadeAvx2(uint8_t* out, const uint8_t* o, const uint8_t* n, const uint8_t* mask,
                              size_t bytes, int threshold) {
  const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi8(-1), one = _mm256_set1_epi16(1);
  const __m256i low = _mm256_set1_epi16(0x00FF), k257 = _mm256_set1_epi16(257);
  const bool high = threshold > 255;
  // threshold - m cut to 0-255: below 256 a saturating subtraction; above,
  // 255 less the amount by which m exceeds threshold - 255.
  const __m256i t =
      _mm256_set1_epi8(static_cast<char>(high ? (threshold - 255 > 255 ? 255 : threshold - 255) : threshold));
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i m8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
    const __m256i a = high ? _mm256_sub_epi8(ones, _mm256_subs_epu8(m8, t)) : _mm256_subs_epu8(t, m8);
    const __m256i o8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o + i));
    const __m256i n8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + i));
    // 257 a + 1 for the new byte, 257 (255 - a) + 1 = 65536 - 257 a for the old one.
    const __m256i scaledEven = _mm256_mullo_epi16(_mm256_and_si256(a, low), k257);
    // a * 257 is at most 65535, so the low half of the product is exact.
    const __m256i scaledOdd = _mm256_mullo_epi16(_mm256_srli_epi16(a, 8), k257);
    __m256i r = WeighBytes(o8, n8, _mm256_sub_epi16(zero, scaledEven), _mm256_add_epi16(scaledEven, one),
                           _mm256_sub_epi16(zero, scaledOdd), _mm256_add_epi16(scaledOdd, one));
    // Here alpha differs from byte to byte, so both repairs are done in every block: the old
    // weight wraps to 0 where a is 0, and the new one where a is 255.
    r = _mm256_blendv_epi8(r, o8, _mm256_cmpeq_epi8(a, zero));
    r = _mm256_blendv_epi8(r, n8, _mm256_cmpeq_epi8(a, ones));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), r);
  }
  return i;
}
#endif

} // namespace

void CrossFadeRow(BlendKernel kernel, uint8_t* out, const uint8_t* oldBytes, const uint8_t* newBytes,
                  size_t bytes, const uint8_t alpha[2]) {
  size_t done = 0;
#if ORVN_EFFECT_X86
  if (kernel == BlendKernel::Avx2) {
    // Weights for alphas 1 to 254 reach at most 257 * 254 + 1 = 65279 and fit 16 bits, so the
    // repair blends can be left out.
    const bool extremes = alpha[0] == 0 || alpha[0] == 255 || alpha[1] == 0 || alpha[1] == 255;
    done = extremes ? CrossFadeAvx2<true>(out, oldBytes, newBytes, bytes, alpha)
                    : CrossFadeAvx2<false>(out, oldBytes, newBytes, bytes, alpha);
  }
#else
  (void)kernel;
#endif
  CrossFadeTable(out, oldBytes, newBytes, done, bytes, alpha);
}

void MaskWipeRow(BlendKernel kernel, uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t bytes,
                 uint8_t threshold) {
  // Stays 0 for other kernels and for runs under 32 bytes, and the table then does it all.
  size_t done = 0;
#if ORVN_EFFECT_X86
  if (kernel == BlendKernel::Avx2) done = MaskWipeAvx2(dst, src, mask, bytes, threshold);
#else
  (void)kernel;
#endif
  MaskWipeTable(dst, src, mask, done, bytes, threshold);
}

void MaskFadeRow(BlendKernel kernel, uint8_t* out, const uint8_t* oldBytes, const uint8_t* newBytes,
                 const uint8_t* mask, size_t bytes, int threshold) {
  // The cut must come before the kernels, because the vector one narrows the threshold to a byte.
  // It changes no result: at 0 or below every a is 0, and from 510 on every a is 255.
  threshold = threshold < 0 ? 0 : threshold > 511 ? 511 : threshold;
  size_t done = 0;
#if ORVN_EFFECT_X86
  if (kernel == BlendKernel::Avx2) done = MaskFadeAvx2(out, oldBytes, newBytes, mask, bytes, threshold);
#else
  (void)kernel;
#endif
  MaskFadeTable(out, oldBytes, newBytes, mask, done, bytes, threshold);
}
