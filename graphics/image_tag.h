#pragma once
// The image tag: how a script names a picture. Either a plain file name, or
//   ':' option [cell part] ';' file name
// where the option is one of a (alpha), l (top-left key), r (top-right key),
// c (copy), #rrggbb (key colour), !n (key index), m mask-file (joined into an
// alpha picture), and the cell part is '/' count ',' interval-or-<d1,...,dn>
// ',' loop mode. A text picture is ':s' with one to eleven colours and the text.
#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr int kMaxTextPictureColours = 11;

struct ImageTag {
  bool hasOptions = false;  // the tag begins with ':'
  bool modeGiven = false;   // an option that sets the transparency mode
  int32_t mode = 0;
  bool keyColourGiven = false;  // #rrggbb
  int32_t keyRed = 0;
  int32_t keyGreen = 0;
  int32_t keyBlue = 0;
  bool keyIndexGiven = false;  // !n
  int32_t keyIndex = 0;
  bool hasMask = false;  // m
  std::string_view maskName;

  // The cell part.
  bool hasCells = false;
  int32_t cellCount = 1;
  int32_t stepInterval = 0;            // ms, 0xFFFFFF: never, -1: per-cell durations
  std::vector<int32_t> cellDurations;  // with step interval -1
  int32_t loopMode = 0;
  // Characters between the option and the ';' were scanned: the step time is
  // set to the time of loading.
  bool stepTimeSet = false;

  std::string_view fileName;

  // A text picture.
  bool isText = false;
  std::vector<uint32_t> colours;  // 0xRRGGBB, one cell each
  std::string_view text;          // the text, unless it names a string variable
  int32_t textVariable = -1;      // $n: the text is string variable n
};

enum class ImageTagError {
  None,
  Malformed,       // a malformed cell part or option, or no ';'
  NoTextColour,    // ':s' without a colour
};

// Parses the tag. The views of the result point into tag. Nothing is read
// beyond tag's end.
ImageTagError ParseImageTag(std::string_view tag, ImageTag& out);
