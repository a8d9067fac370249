#include "graphics/image_tag.h"

#include <climits>

#include "graphics/surface.h"
#include "platform/ascii.h"

namespace {

// A cursor over text it does not own. peek gives '\0' at the end, so loops looking for a certain
// character stop there by themselves; a real NUL byte looks the same, and end() tells them apart.
struct Reader {
  std::string_view text;
  size_t at = 0;
  bool end() const { return at >= text.size(); }
  char peek() const { return end() ? '\0' : text[at]; }
};

// Six hexadecimal digits at text[at], as 0xRRGGBB.
bool ReadHexColour(std::string_view text, size_t at, uint32_t& rgb) {
  if (text.size() < at + 6) return false;
  rgb = 0;
  for (size_t i = 0; i < 6; ++i) {
    const int v = HexDigitValue(text[at + i]);
    if (v < 0) return false;
    rgb = rgb * 16 + uint32_t(v);
  }
  return true;
}

// Decimal digits after blanks, and after a '-' when signed; none read as 0.
// Values beyond the 32-bit range stop at its ends.
int32_t ReadNumber(Reader& r, bool allowSign) {
  while (r.peek() == ' ' || r.peek() == '\t') ++r.at;
  bool negative = false;
  if (allowSign && r.peek() == '-') {
    negative = true;
    ++r.at;
  }
  int64_t value = 0;
  while (IsDigit(r.peek())) {
    // Once the value passes the 32-bit range further digits are consumed but not added, so the
    // 64-bit value cannot overflow and the cursor still ends after the number.
    if (value <= INT32_MAX) value = value * 10 + (r.peek() - '0');
    ++r.at;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

// Moves past the next ','; false when the tag ends first.
bool SkipPastComma(Reader& r) {
  while (!r.end() && r.peek() != ',') ++r.at;
  if (r.end()) return false;
  ++r.at;
  return true;
}

// '/' count ',' interval-or-<d1,...,dn> ',' loop mode; r stands after the '/'.
bool ReadCellPart(Reader& r, ImageTag& out) {
  out.hasCells = true;
  // No sign is accepted, so "-3" reads as 0 and is refused just below.
  out.cellCount = ReadNumber(r, false);
  // A picture has at least one cell; a count of 0 would divide by zero when drawn.
  if (out.cellCount < 1) return false;
  if (!SkipPastComma(r)) return false;
  if (r.peek() == '<') {
    ++r.at;
    out.stepInterval = kPerCellSteps;
    out.cellDurations.clear();
    // Every duration takes at least its separator, so the tag's length bounds the list.
    for (int32_t k = 0; k < out.cellCount; ++k) {
      out.cellDurations.push_back(ReadNumber(r, true));
      // The last duration must be followed by '>', while the others are followed by one separator
      // of whatever kind. With a count of 2, "<10,20,30>" fails at 20, where a ',' stands.
      if (k == out.cellCount - 1) {
        if (r.peek() != '>') return false;
      } else if (r.end()) {
        return false;
      }
      ++r.at;
    }
  } else {
    out.stepInterval = ReadNumber(r, true);
  }
  if (!SkipPastComma(r)) return false;
  out.loopMode = ReadNumber(r, true);
  // This overrides the interval read before, including the per-cell marker.
  if (out.loopMode == kLoopNone) out.stepInterval = kNeverStep;
  return true;
}

ImageTagError ReadTextPicture(Reader& r, ImageTag& out) {
  out.isText = true;
  uint32_t rgb = 0;
  // A '#' without six hexadecimal digits, or one after the last allowed colour, ends the list and
  // becomes part of the text: "#FFFFFF#00FF00Hi" gives two colours and "Hi".
  while (out.colours.size() < size_t(kMaxTextPictureColours) && r.peek() == '#' &&
         ReadHexColour(r.text, r.at + 1, rgb)) {
    out.colours.push_back(rgb);
    r.at += 7;
  }
  if (out.colours.empty()) return ImageTagError::NoTextColour;
  std::string_view text = r.text.substr(r.at);
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  // "$12" sets textVariable to 12 and leaves text empty; what follows the digits is ignored. A '$'
  // before anything else is ordinary text.
  if (text.size() >= 2 && text[0] == '$' && IsDigit(text[1])) {
    Reader number{text, 1};
    out.textVariable = ReadNumber(number, false);
  } else {
    out.text = text;
  }
  return ImageTagError::None;
}

}  // namespace

ImageTagError ParseImageTag(std::string_view tag, ImageTag& out) {
  out = ImageTag{};
  // An empty tag also comes here and succeeds with an empty file name.
  if (tag.empty() || tag[0] != ':') {
    out.fileName = tag;
    return ImageTagError::None;
  }
  out.hasOptions = true;
  Reader r{tag, 1};
  while (r.peek() == ' ' || r.peek() == '\t') ++r.at;
  auto setMode = [&](int32_t mode) {
    out.modeGiven = true;
    out.mode = mode;
  };
  switch (r.peek()) {
    case 'a':
      setMode(kModeAlpha);
      ++r.at;
      break;
    case 'l':
      setMode(kModeLeftUp);
      ++r.at;
      break;
    case 'r':
      setMode(kModeRightUp);
      ++r.at;
      break;
    case 'c':
      setMode(kModeCopy);
      ++r.at;
      break;
    case '#': {
      uint32_t rgb = 0;
      // Unlike in a text picture, a bad colour here fails the whole tag.
      if (!ReadHexColour(tag, r.at + 1, rgb)) return ImageTagError::Malformed;
      setMode(kModeKey);
      out.keyColourGiven = true;
      out.keyRed = int32_t((rgb >> 16) & 0xFF);
      out.keyGreen = int32_t((rgb >> 8) & 0xFF);
      out.keyBlue = int32_t(rgb & 0xFF);
      r.at += 7;
      break;
    }
    case '!':
      ++r.at;
      setMode(kModeKey);
      out.keyIndexGiven = true;
      out.keyIndex = ReadNumber(r, false);
      break;
    case 'm': {
      ++r.at;
      setMode(kModeCopy);
      out.hasMask = true;
      const size_t start = r.at;
      while (!r.end() && r.peek() != '/' && r.peek() != ';') ++r.at;
      // The name ends at the first '/' or ';', so a '/' always starts the cell part and cannot
      // belong to the mask's path.
      out.maskName = tag.substr(start, r.at - start);
      break;
    }
    case 's':
      ++r.at;
      // The text runs to the end of the tag, so no ';' is looked for and one may appear in it.
      return ReadTextPicture(r, out);
    default:
      break;  // no option: the default mode stays
  }
  // Up to the ';': the cell part, anything else is skipped.
  for (;;) {
    if (r.end()) return ImageTagError::Malformed;
    const char c = r.peek();
    if (c == ';') break;
    // Set by any character before the ';', even a blank: ":a;x" leaves it false, ":a ;x" sets it.
    out.stepTimeSet = true;
    if (c == '/') {
      ++r.at;
      if (!ReadCellPart(r, out)) return ImageTagError::Malformed;
      // The cursor now stands after the loop mode. A further '/' would be read as a new cell part
      // that replaces this one.
      continue;
    }
    ++r.at;
  }
  out.fileName = tag.substr(r.at + 1);
  return ImageTagError::None;
}
