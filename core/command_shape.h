#pragma once
// The parameter shapes of the command tables: a small notation for what a command reads after
// its name, and a reader that walks a statement through its shape without evaluating anything
// (for the statement compiler, the checker and the command reference).
//
// The notation, one character an item:
//   n number        s string        l label         c colour #rrggbb
//   % numeric variable (%n)         $ string variable ($n)          ? array reference (?n[i]...)
//   w a bare word (an alias name, a menu keyword)    p a position letter (one character)
//   i a picture (an image tag)      a a sound or music file         v a video file
//   e an effect number (or, with ',' after it, an effect type given in place)
//     (i, a and v read as s, e as n; they only tell the checker and the reference what it names)
//   k an if condition (fchk, lchk or a comparison)   'word' the keyword word
//   , a comma       = & other punctuation, written as itself
//   [ ... ] an optional part   { ... } a part repeated zero or more times
//   ( a | b | ... ) alternatives: the first whose first item fits the text, else the last one
//   ^ (first) the list may continue over line breaks
// An optional or repeated part, and an alternative, is taken when its first item fits the text
// at that point: a comma or punctuation by its byte, a keyword by its word, a variable by its sign,
// a colour by '#', a label by '*'.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class OperandKind : uint8_t {
  Number,
  String,
  Label,
  Colour,
  NumericVariable,
  StringVariable,
  Array,
  Word,
  PositionLetter,
  Condition,
  Keyword,
  Punctuation,
};

// What a string or number operand names, for the checker and the command reference.
enum class OperandRole : uint8_t { None, Picture, Sound, Video, Effect };

// One item of a statement as the shape read it: its kind and where its text lies (start is where
// the item's reader begins, before the blanks it steps over; end is where it leaves the cursor).
struct ShapeOperand {
  OperandKind kind;
  int32_t start;
  int32_t end;
  OperandRole role = OperandRole::None;
};

// Whether text is a well-formed shape; what is wrong with it otherwise.
bool CheckShape(std::string_view shape, std::string* problem = nullptr);

// Where a parameter of one kind that begins at position (before its blanks) ends, as its reader
// would leave the cursor; -1 when the text holds no such parameter.
int32_t ScanParameter(const char* text, int32_t position, OperandKind kind);

// Reads the parameters of a statement through a shape, from position (just after the command's
// name and its blanks) in a NUL-terminated script text. Fills operands in reading order and end
// with the position after the last one. False when the text does not fit the shape.
bool ReadThroughShape(const char* text, int32_t position, std::string_view shape,
                      std::vector<ShapeOperand>& operands, int32_t& end);
