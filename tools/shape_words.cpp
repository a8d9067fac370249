// Renders the shape notation of core/command_shape.h as words, item by item.
#include "tools/shape_words.h"

namespace {

const char* ItemWord(char item) {
  switch (item) {
  case 'n': return "number";
  case 's': return "string";
  case 'l': return "*label";
  case 'c': return "#rrggbb";
  case '%': return "%var";
  case '$': return "$var";
  case '?': return "?array[i]";
  case 'w': return "word";
  case 'p': return "l|c|r";
  case 'k': return "condition";
  case 'i': return "picture";
  case 'a': return "sound file";
  case 'v': return "video file";
  case 'e': return "effect";
  default: return nullptr;
  }
}

} // namespace

std::string ShapeInWords(std::string_view shape) {
  if (!shape.empty() && shape[0] == '^') shape.remove_prefix(1);
  std::string out;
  // A word goes after a space unless it follows an opening bracket or starts the text.
  auto word = [&out](std::string_view w) {
    if (!out.empty() && out.back() != '(' && out.back() != '[' && out.back() != '{') out += ' ';
    out += w;
  };
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = shape[i];
    if (c == '\'') {
      const size_t close = shape.find('\'', i + 1);
      word(shape.substr(i + 1, close - i - 1));
      i = close;
    } else if (c == ',') {
      out += ',';
    } else if (c == '|') {
      out += " |";
    } else if (c == '[' || c == '{' || c == '(') {
      word(std::string_view(&c, 1));
    } else if (c == ']' || c == ')') {
      out += c;
    } else if (c == '}') {
      out += "}...";
    } else if (const char* w = ItemWord(c)) {
      word(w);
    } else {
      word(std::string_view(&c, 1));
    }
  }
  return out;
}
