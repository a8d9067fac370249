// Renders the shape notation of core/command_shape.h as words, item by item.
#include "tools/shape_words.h"

// Walks the shape one character at a time, appending words and punctuation to a draft, then copies
// the draft without the stray spaces around brackets and commas. A leading '^' is dropped, and
// characters without a case of their own are printed as they are.
std::string ShapeInWords(std::string_view shape) {
  if (!shape.empty() && shape[0] == '^') shape.remove_prefix(1);
  std::string out;
  auto word = [&](const char* w) {
    if (!out.empty() && out.back() != '[' && out.back() != '(' && out.back() != ' ') out += ' ';
    out += w;
  };
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = shape[i];
    switch (c) {
    case 'n': word("number"); break;
    case 's': word("string"); break;
    case 'l': word("*label"); break;
    case 'c': word("#rrggbb"); break;
    case '%': word("%var"); break;
    case '$': word("$var"); break;
    case '?': word("?array[i]"); break;
    case 'w': word("name"); break;
    case 'p': word("l|c|r"); break;
    case 'k': word("condition"); break;
    case 'i': word("picture"); break;
    case 'a': word("sound file"); break;
    case 'v': word("video file"); break;
    case 'e': word("effect"); break;
    case ',': out += ", "; break;
    case '[': word("["); break;
    case ']': out += "]"; break;
    case '{': word("{"); break;
    case '}': out += "}…"; break;
    case '(': word("("); break;
    case ')': out += ")"; break;
    case '|': out += " | "; break;
    // Quoted text is copied literally: for 'on' at i = 0, close is 3 and two characters are taken.
    // Without a closing quote the rest of the shape is taken and the loop ends.
    case '\'': {
      const size_t close = shape.find('\'', i + 1);
      word(std::string(shape.substr(i + 1, close - i - 1)).c_str());
      i = close == std::string_view::npos ? shape.size() : close;
      break;
    }
    default: word(std::string(1, c).c_str()); break;
    }
  }
  // "[, number]" reads better than "[ , number]".
  std::string tidy;
  // word() puts a space after '{', so "{n,s}" is drafted as "{ number, string}…" and becomes
  // "{number, string}…" here. The second test looks at tidy, not out, so it sees the last
  // character actually kept.
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == ' ' && i + 1 < out.size() && (out[i + 1] == ',' || out[i + 1] == ']' || out[i + 1] == ')'))
      continue;
    if (out[i] == ' ' && !tidy.empty() && (tidy.back() == '[' || tidy.back() == '(' || tidy.back() == '{'))
      continue;
    tidy += out[i];
  }
  return tidy;
}
