// Face names of scripts resolved to installed font files: the substitution
// table for the Windows faces, then fontconfig, always asking for Japanese.
#include "platform/font_match.h"

#include <fontconfig/fontconfig.h>

#include "platform/encoding.h"

namespace {

struct Substitution {
  const char* windowsFace; // UTF-8
  const char* installed;
};

// Face names games ask for, and the installed faces that look like them.
constexpr Substitution kSubstitutions[] = {
    {"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳゴシック", "IPAGothic"},     {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ明朝", "IPAMincho"},      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS Gothic", "IPAGothic"},     {"MS Mincho", "IPAMincho"},        {"MS PGothic", "IPAPGothic"},
    {"MS PMincho", "IPAPMincho"},
};

std::string MatchFile(const std::string& family, bool fixedPitch) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
  if (fixedPitch) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* path = nullptr;
  // fontconfig gives its best match even when the family is installed without
  // Japanese glyphs; such a font would draw empty boxes, so it does not count.
  FcLangSet* matchLangs = nullptr;
  const bool japanese = match && FcPatternGetLangSet(match, FC_LANG, 0, &matchLangs) == FcResultMatch &&
                        FcLangSetHasLang(matchLangs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
  if (japanese && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
    file = reinterpret_cast<char*>(path);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

} // namespace

std::string SubstituteFace(std::string_view faceCp932) {
  const std::string face = Cp932ToUtf8(faceCp932);
  for (const Substitution& s : kSubstitutions)
    if (face == s.windowsFace) return s.installed;
  return face.empty() ? "IPAGothic" : face;
}

std::string FindFontFile(std::string_view faceCp932, bool fixedPitch) {
  std::string file = MatchFile(SubstituteFace(faceCp932), fixedPitch);
  // A face that gives no Japanese font falls back to the standard Gothic face.
  if (file.empty()) file = MatchFile("IPAGothic", fixedPitch);
  return file;
}
