// Lists the font menu's faces with fontconfig. "Fixed pitch" is fontconfig's
// mono or dual spacing (Japanese faces with half-width Latin are dual).
#include "menus/font_faces.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>

#include "platform/encoding.h"

namespace {

// The Japanese name of the family when the font has one, else its first name.
std::string FamilyName(FcPattern* font) {
  FcChar8* first = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &first) != FcResultMatch) return "";
  FcChar8* name = nullptr;
  FcChar8* lang = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (FcPatternGetString(font, FC_FAMILYLANG, i, &lang) == FcResultMatch &&
        std::strcmp(reinterpret_cast<char*>(lang), "ja") == 0)
      return reinterpret_cast<char*>(name);
  return reinterpret_cast<char*>(first);
}

} // namespace

std::vector<std::string> FixedPitchJapaneseFaces() {
  std::vector<std::string> faces;
  if (!FcInit()) return faces;
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_FONTFORMAT, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    int spacing = FC_PROPORTIONAL;
    if (FcPatternGetInteger(font, FC_SPACING, 0, &spacing) != FcResultMatch) continue;
    if (spacing != FC_MONO && spacing != FC_DUAL) continue;
    FcChar8* format = nullptr;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::strcmp(reinterpret_cast<char*>(format), "TrueType") != 0)
      continue;
    const std::string utf8 = FamilyName(font);
    if (utf8.empty() || utf8[0] == '@') continue; // '@' faces are the vertical variants
    faces.push_back(Utf8ToCp932(utf8));
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  if (faces.size() > kMaxFontFaces) faces.resize(kMaxFontFaces);
  return faces;
}
