// The row kernels of the effects against the blend formula, and the vector
// kernels against the table ones for every weight.
#include "graphics/effect_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graphics_helpers.h"

namespace {

// Draws from the caller's generator and advances it, so with a fixed seed the order of the calls
// decides which bytes each buffer gets. Adding or moving a call changes all later data of that
// test.
std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t n) {
  std::vector<uint8_t> bytes(n);
  for (uint8_t& b : bytes)
    b = static_cast<uint8_t>(random());
  return bytes;
}

// Every (old, new) pair of byte values once: old = i / 256, new = i % 256.
struct AllPairs {
  std::vector<uint8_t> oldBytes, newBytes;
  AllPairs() : oldBytes(65536), newBytes(65536) {
    for (int i = 0; i < 65536; ++i) {
      // For i = 0x1234 the old byte is 0x12 and the new byte 0x34. The parity of i is also that of
      // the new byte, so a weight for even positions meets the even new values and one for odd
      // positions the odd ones.
      oldBytes[i] = static_cast<uint8_t>(i >> 8);
      newBytes[i] = static_cast<uint8_t>(i);
    }
  }
};

// The two products are taken separately and then added, so any rounding happens per term. The
// weight a has to lie in 0..255, which is why callers clamp it first.
int Fade(int oldValue, int newValue, int a) { return Mul(255 - a, oldValue) + Mul(a, newValue); }

std::vector<BlendKernel> Kernels() {
  // Table comes first because the tests use result 0 as the reference. Avx2 joins only where it is
  // available, since its instructions would fault on other processors.
  std::vector<BlendKernel> kernels{BlendKernel::Table};
  if (BlendKernelAvailable(BlendKernel::Avx2)) kernels.push_back(BlendKernel::Avx2);
  return kernels;
}

TEST(EffectRows, CrossFadeWeighsEvenAndOddBytesByTheirAlpha) {
  const AllPairs pairs;
  std::vector<uint8_t> out(65536);
  for (BlendKernel kernel : Kernels()) {
    for (int a0 = 0; a0 < 256; ++a0) {
      // For a0 = 10 this gives 11, 245, 0 and 255. The first two run through all 256 values as a0
      // does, so odd bytes also see every weight.
      for (int a1 : {(a0 + 1) % 256, 255 - a0, 0, 255}) {
        const uint8_t alpha[2] = {uint8_t(a0), uint8_t(a1)};
        CrossFadeRow(kernel, out.data(), pairs.oldBytes.data(), pairs.newBytes.data(), out.size(), alpha);
        for (int i = 0; i < 65536; ++i)
          ASSERT_EQ(out[i], Fade(pairs.oldBytes[i], pairs.newBytes[i], alpha[i & 1]))
              << "kernel " << int(kernel) << " alpha " << a0 << "/" << a1 << " byte " << i;
      }
    }
  }
}

// Runs that do not fill whole vector steps, and output written in place of the old bytes.
TEST(EffectRows, KernelsAgreeOnEveryLengthAndInPlace) {
  std::mt19937 random(11);
  // An AVX2 register holds 32 bytes, so these lengths include empty runs, runs shorter than one
  // register, exact multiples and every possible remainder.
  for (size_t bytes = 0; bytes <= 130; ++bytes) {
    // The extra byte lies past the run and shows whether a kernel writes too far.
    const std::vector<uint8_t> oldBytes = RandomBytes(random, bytes + 1),
                               newBytes = RandomBytes(random, bytes + 1);
    const std::vector<uint8_t> mask = RandomBytes(random, bytes + 1);
    const uint8_t alpha[2] = {uint8_t(random()), uint8_t(random())};
    // The fade takes 0..511. The wipe gets half of it, at most 255, which fits its byte parameter.
    const int threshold = int(random() % 512);
    std::vector<std::vector<uint8_t>> fades, wipes, maskFades;
    for (BlendKernel kernel : Kernels()) {
      std::vector<uint8_t> fade = oldBytes; // in place: out is the old picture
      CrossFadeRow(kernel, fade.data(), fade.data(), newBytes.data(), bytes, alpha);
      fades.push_back(fade);
      std::vector<uint8_t> wipe = oldBytes;
      MaskWipeRow(kernel, wipe.data(), newBytes.data(), mask.data(), bytes, uint8_t(threshold / 2));
      wipes.push_back(wipe);
      std::vector<uint8_t> maskFade(bytes + 1, 7);
      MaskFadeRow(kernel, maskFade.data(), oldBytes.data(), newBytes.data(), mask.data(), bytes, threshold);
      maskFades.push_back(maskFade);
    }
    for (size_t i = 0; i < bytes; ++i) {
      ASSERT_EQ(fades[0][i], Fade(oldBytes[i], newBytes[i], alpha[i & 1])) << bytes << " " << i;
      ASSERT_EQ(wipes[0][i], mask[i] <= threshold / 2 ? newBytes[i] : oldBytes[i]) << bytes << " " << i;
      // With threshold 300, mask 100 gives weight 200, mask 20 is cut to 255 and a mask above 300
      // cannot occur; with threshold 40, mask 100 gives 0.
      const int a = std::clamp(threshold - mask[i], 0, 255);
      ASSERT_EQ(maskFades[0][i], Fade(oldBytes[i], newBytes[i], a)) << bytes << " " << i;
    }
    // The byte after the run is never touched.
    EXPECT_EQ(fades[0][bytes], oldBytes[bytes]);
    EXPECT_EQ(wipes[0][bytes], oldBytes[bytes]);
    EXPECT_EQ(maskFades[0][bytes], 7);
    // Only the table results were checked against the formula, so the others are held to them,
    // extra byte included. With one kernel the loop does nothing.
    for (size_t k = 1; k < fades.size(); ++k) {
      ASSERT_EQ(fades[k], fades[0]) << bytes;
      ASSERT_EQ(wipes[k], wipes[0]) << bytes;
      ASSERT_EQ(maskFades[k], maskFades[0]) << bytes;
    }
  }
}

TEST(EffectRows, MaskWipeTakesTheNewByteUpToTheThreshold) {
  std::vector<uint8_t> mask(256), newBytes(256, 200);
  for (int m = 0; m < 256; ++m)
    mask[m] = uint8_t(m);
  for (BlendKernel kernel : Kernels()) {
    for (int threshold = 0; threshold < 256; ++threshold) {
      std::vector<uint8_t> out(256, 9);
      // The comparison is inclusive: threshold 0 still replaces the byte with mask 0, and 255
      // replaces all.
      MaskWipeRow(kernel, out.data(), newBytes.data(), mask.data(), out.size(), uint8_t(threshold));
      for (int m = 0; m < 256; ++m)
        ASSERT_EQ(out[m], m <= threshold ? 200 : 9) << "kernel " << int(kernel) << " threshold " << threshold;
    }
  }
}

TEST(EffectRows, MaskFadeFollowsThresholdLessMask) {
  std::mt19937 random(5);
  std::vector<uint8_t> mask(4096);
  for (size_t i = 0; i < mask.size(); ++i)
    mask[i] = uint8_t(i); // every mask value, many times
  const std::vector<uint8_t> oldBytes = RandomBytes(random, mask.size()),
                             newBytes = RandomBytes(random, mask.size());
  std::vector<uint8_t> out(mask.size());
  for (BlendKernel kernel : Kernels()) {
    // Runs past both ends of 0..511. From 510 on even mask 255 has the full weight 255.
    for (int threshold = -3; threshold < 515; ++threshold) {
      MaskFadeRow(kernel, out.data(), oldBytes.data(), newBytes.data(), mask.data(), out.size(), threshold);
      const int t = std::clamp(threshold, 0, 511);
      for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], Fade(oldBytes[i], newBytes[i], std::clamp(t - mask[i], 0, 255)))
            << "kernel " << int(kernel) << " threshold " << threshold << " mask " << int(mask[i]);
    }
  }
}

} // namespace
