#pragma once
// Finds the font file for a face name of the Windows world, through fontconfig.
#include <string>
#include <string_view>

// The installed face that stands for a CP932 face name ("ＭＳ ゴシック" -> IPAGothic).
std::string SubstituteFace(std::string_view faceCp932);
// The font file for the face, preferring fixed-pitch Japanese fonts; "" when none is found.
std::string FindFontFile(std::string_view faceCp932, bool fixedPitch);
