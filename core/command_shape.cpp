// Reading a statement through its command's parameter shape: the syntax of every parameter kind
// as the readers accept it, checked without evaluating (aliases, variables and labels are only
// recognised, not looked up).
#include "core/command_shape.h"

#include "platform/ascii.h"

namespace {

// Matches script text against a small pattern language: a letter stands for a kind of parameter, [
// ] for an optional part, { } for a repeated one, ( | ) for a choice and quotes for a keyword.
// Scanner moves an offset over one parameter; Walker goes through the pattern, chooses parts by
// their first item and appends an operand for each item matched. ReadThroughShape runs a whole
// pattern, ScanParameter a single item. Both need text that ends in a zero byte, and a pattern
// should pass CheckShape first, since Walker takes balanced brackets for granted.
constexpr int kMaxNesting = 100; // the readers' own limit on nested parameters
// Holds for names and for the inside of quoted strings: 254 bytes pass, the 255th fails the
// parameter.
constexpr int kMaxTokenBytes = 254;
// Leading zeros count as digits, a sign does not; the 19th digit fails the number.
constexpr int kMaxDigits = 18;

inline bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }
inline bool IsNameStart(char c) {
  const char l = Lower(c);
  return (l >= 'a' && l <= 'z') || l == '_';
}

// The syntax of the parameter readers over one script text.
struct Scanner {
  const char* text;
  // Only ItemStart looks at this, so a newline can be skipped in front of an item while the blanks
  // inside a parameter still end at the line.
  bool multiline = false;

  int32_t Blanks(int32_t at) const {
    while (IsBlankByte(text[at]))
      ++at;
    return at;
  }
  int32_t ItemStart(int32_t at) const {
    for (;;) {
      if (IsBlankByte(text[at]) || (multiline && text[at] == '\n'))
        ++at;
      else
        return at;
    }
  }
  // A name token and the blanks after it; false for an empty or over-long one.
  bool Name(int32_t& at, std::string* word = nullptr) const {
    at = Blanks(at);
    int size = 0;
    // A digit counts only after the first character, so a1 is a name and 1a is not.
    while (IsNameStart(text[at]) || (size > 0 && IsDigit(text[at]))) {
      if (++size > kMaxTokenBytes) return false;
      // The word is collected in lower case and appended, so the caller passes an empty string and
      // compares with lower-case text.
      if (word) word->push_back(Lower(text[at]));
      ++at;
    }
    at = Blanks(at);
    return size > 0;
  }
  bool Number(int32_t& at, int depth) const {
    // Bounds the recursion on input such as a long run of % signs. From depth 0, a digit behind
    // 100 of them is read at depth 100 and passes; behind 101 it fails.
    if (depth > kMaxNesting) return false;
    at = Blanks(at);
    const char c = text[at];
    if (c == '?') {
      ++at;
      return ArrayReference(at, depth + 1);
    }
    // What follows the % is itself a number, so %5, %%5 and %name all pass.
    if (c == '%') {
      ++at;
      if (!Number(at, depth + 1)) return false;
      at = Blanks(at);
      return true;
    }
    if (c == '-' || c == '+' || IsDigit(c)) {
      if (!IsDigit(c)) ++at;
      int digits = 0;
      while (IsDigit(text[at])) {
        if (++digits > kMaxDigits) return false;
        ++at;
      }
      at = Blanks(at);
      return true;
    }
    // A bare name is taken as an alias; whether it exists is not asked here.
    return Name(at);
  }
  // Reads what follows a ?: the array's number, then any run of bracketed indexes, as in 0[1][2].
  // The depth is passed on unchanged because the caller has already counted this level.
  bool ArrayReference(int32_t& at, int depth) const {
    if (!Number(at, depth)) return false;
    at = Blanks(at);
    while (text[at] == '[') {
      ++at;
      if (!Number(at, depth)) return false;
      at = Blanks(at);
      if (text[at] != ']') return false;
      ++at;
    }
    return true;
  }
  bool String(int32_t& at, int depth) const {
    if (depth > kMaxNesting) return false;
    at = Blanks(at);
    const char c = text[at];
    // A conditional string: a string in ( ) or a label in [ ], then two strings with no comma
    // between them. Both are scanned, since choosing one would need evaluation.
    if (c == '(' || c == '[') {
      ++at;
      if (!(c == '(' ? String(at, depth + 1) : Label(at, depth + 1))) return false;
      // No blanks need skipping here, because String and Label both leave the offset behind the
      // blanks that follow them.
      if (text[at] != (c == '(' ? ')' : ']')) return false;
      ++at;
      return String(at, depth + 1) && String(at, depth + 1);
    }
    if (c == '$') {
      ++at;
      if (!Number(at, depth + 1)) return false;
      at = Blanks(at);
      return true;
    }
    if (c == '"' || c == '`') {  // a backtick quotes a string as a double quote does
      ++at;
      int size = 0;
      // Only the character that opened the string closes it, so a double quote may stand between
      // backticks. A line end or the end of the text first means failure.
      while (text[at] != c) {
        if (text[at] == '\n' || text[at] == 0 || ++size > kMaxTokenBytes) return false;
        ++at;
      }
      at = Blanks(at + 1);
      return true;
    }
    return Name(at);
  }
  bool Label(int32_t& at, int depth) const {
    at = Blanks(at);
    // A label may also be given as a quoted string or a string variable; otherwise a * and a name
    // are required.
    if (text[at] == '"' || text[at] == '`' || text[at] == '$') return String(at, depth);
    if (text[at] != '*') return false;
    ++at;
    return Name(at);
  }
  bool Colour(int32_t& at) const {
    at = Blanks(at);
    if (text[at] != '#') return false;
    // The loop stops at the first byte that is no hex digit, so a colour cut short by the end of
    // the text is not read beyond it.
    for (int i = 1; i <= 6; ++i)
      if (HexDigitValue(text[at + i]) < 0) return false;
    at = Blanks(at + 7);
    return true;
  }
  bool Variable(int32_t& at, char sign) const {
    at = Blanks(at);
    if (text[at] != sign) return false;
    ++at;
    // Starts at depth 1 because the sign is already consumed, which gives the same nesting limit
    // as Number reaching this point from depth 0.
    return sign == '?' ? ArrayReference(at, 1) : Number(at, 1);
  }
  bool Condition(int32_t& at) const {
    at = Blanks(at);
    // A lower-case f or l commits the condition to fchk or lchk, which take one operand and no
    // comparison.
    if (text[at] == 'f' || text[at] == 'l') {
      const bool file = text[at] == 'f';
      std::string word;
      if (!Name(at, &word) || word != (file ? "fchk" : "lchk")) return false;
      return file ? String(at, 1) : Label(at, 1);
    }
    if (!Number(at, 0)) return false;
    at = Blanks(at);
    const char op = text[at], next = text[at + 1];
    // The second character is looked at before the offset moves, so <= and <> are taken whole and
    // not as < with a stray character. = and == are equal here.
    if (op == '=') {
      at += next == '=' ? 2 : 1;
    } else if (op == '!') {
      if (next != '=') return false;
      at += 2;
    } else if (op == '<') {
      at += next == '=' || next == '>' ? 2 : 1;
    } else if (op == '>') {
      at += next == '=' ? 2 : 1;
    } else {
      return false;
    }
    return Number(at, 0);
  }
};

// --- walking the shape text ---------------------------------------------------------------------

// The end of the bracketed part that opens at shape[open].
size_t Closing(std::string_view shape, size_t open) {
  // One counter serves all three bracket kinds, and quoted keywords are jumped over. The result is
  // npos when the part never closes.
  int depth = 0;
  for (size_t i = open; i < shape.size(); ++i) {
    if (shape[i] == '[' || shape[i] == '{' || shape[i] == '(') ++depth;
    if (shape[i] == ']' || shape[i] == '}' || shape[i] == ')') {
      if (--depth == 0) return i;
    }
    if (shape[i] == '\'') {
      const size_t quote = shape.find('\'', i + 1);
      if (quote == std::string_view::npos) return std::string_view::npos;
      i = quote;
    }
  }
  return std::string_view::npos;
}

// The end of the item that starts at shape[i] (one past it).
size_t ItemEnd(std::string_view shape, size_t i) {
  // For "[,n]s" and i = 0 the bracket closes at 3, so the result is 4, where the s begins.
  if (shape[i] == '\'') {
    const size_t quote = shape.find('\'', i + 1);
    return quote == std::string_view::npos ? std::string_view::npos : quote + 1;
  }
  if (shape[i] == '[' || shape[i] == '{' || shape[i] == '(') {
    const size_t close = Closing(shape, i);
    return close == std::string_view::npos ? close : close + 1;
  }
  return i + 1;
}

// Each letter needs its own case in Walker::Item; one without it would fall to the default there
// and be matched as a literal character.
constexpr std::string_view kItemLetters = "nslc%$?wpkiave";
constexpr std::string_view kPunctuation = ",=&";

// Works from left to right without going back: once a part has been entered it must match to its
// end, or the whole read fails. The operand list belongs to the caller and keeps what was matched
// before a failure.
struct Walker {
  Scanner scan;
  std::vector<ShapeOperand>& operands;

  // Whether the first item of part could begin at position.
  bool Fits(std::string_view part, int32_t at) const {
    if (part.empty()) return true;
    at = scan.ItemStart(at);
    const char c = scan.text[at];
    switch (part[0]) {
    case '\'': {
      std::string word;
      int32_t p = at;
      // Only a copy of the offset moves, so testing consumes nothing. The word is in lower case,
      // so a keyword in a shape must be too.
      return IsNameStart(c) && scan.Name(p, &word) && word == part.substr(1, part.find('\'', 1) - 1);
    }
    case '%':
    case '$':
    case '?': return c == part[0];
    case 'c': return c == '#';
    case 'l': return c == '*';
    case '(':
    case '[':
    case '{': return Fits(part.substr(1), at);
    default:
      if (kPunctuation.find(part[0]) != std::string_view::npos) return c == part[0];
      // Numbers, strings, words and the like have no telltale first character, so they count as
      // fitting anywhere and the real test comes when they are read.
      return true;
    }
  }

  bool Item(char item, int32_t& at) {
    // Taken before blanks are skipped, so each operand begins exactly where the one before it
    // ended.
    const int32_t start = at;
    at = scan.ItemStart(at);
    OperandKind kind = OperandKind::Number;
    OperandRole role = OperandRole::None;
    bool ok = false;
    switch (item) {
    case 'e':
      role = OperandRole::Effect;
      [[fallthrough]];
    case 'n': ok = scan.Number(at, 0); break;
    case 'i':
    case 'a':
    case 'v':
      role = item == 'i' ? OperandRole::Picture : item == 'a' ? OperandRole::Sound : OperandRole::Video;
      [[fallthrough]];
    case 's':
      kind = OperandKind::String;
      ok = scan.String(at, 0);
      break;
    case 'l':
      kind = OperandKind::Label;
      ok = scan.Label(at, 0);
      break;
    case 'c':
      kind = OperandKind::Colour;
      ok = scan.Colour(at);
      break;
    case '%':
      kind = OperandKind::NumericVariable;
      ok = scan.Variable(at, '%');
      break;
    case '$':
      kind = OperandKind::StringVariable;
      ok = scan.Variable(at, '$');
      break;
    case '?':
      kind = OperandKind::Array;
      ok = scan.Variable(at, '?');
      break;
    case 'w':
      kind = OperandKind::Word;
      ok = scan.Name(at);
      break;
    case 'k':
      kind = OperandKind::Condition;
      ok = scan.Condition(at);
      break;
    case 'p':
      kind = OperandKind::PositionLetter;
      // Takes a single byte of any value except a line end or the end of the text.
      ok = scan.text[at] != '\n' && scan.text[at] != 0;
      if (ok) ++at;
      break;
    default:
      kind = OperandKind::Punctuation;
      ok = scan.text[at] == item;
      if (ok) {
        ++at;
        // "&&" joins conditions as "&" does.
        if (item == '&' && scan.text[at] == '&') ++at;
      }
      break;
    }
    if (ok) operands.push_back(ShapeOperand{kind, start, at, role});
    return ok;
  }

  bool Sequence(std::string_view shape, int32_t& at) {
    for (size_t i = 0; i < shape.size();) {
      const size_t end = ItemEnd(shape, i);
      const std::string_view part = shape.substr(i, end - i);
      const std::string_view inner = part.size() >= 2 ? part.substr(1, part.size() - 2) : part;
      switch (part[0]) {
      case '\'': {
        const int32_t start = at;
        std::string word;
        if (!scan.Name(at, &word) || word != inner) return false;
        operands.push_back(ShapeOperand{OperandKind::Keyword, start, at});
        break;
      }
      case '[':
        // With "n[,n]", the text 5 skips the part, while 5,* enters it at the comma and then
        // fails, as no number follows.
        if (Fits(inner, at) && !Sequence(inner, at)) return false;
        break;
      case '{':
        // "{,n}" reads ,1,2 in two rounds and stops where no comma follows. A repeated part should
        // open with an item that can fail to fit; one opening with n would never end except by
        // failure.
        while (Fits(inner, at))
          if (!Sequence(inner, at)) return false;
        break;
      case '(':
        if (!Sequence(ChooseAlternative(inner, at), at)) return false;
        break;
      default:
        if (!Item(part[0], at)) return false;
        break;
      }
      i = end;
    }
    return true;
  }

  std::string_view ChooseAlternative(std::string_view choices, int32_t at) const {
    size_t from = 0;
    for (;;) {
      size_t bar = from;
      // ItemEnd steps over nested parts whole, so only a | at this level separates alternatives.
      while (bar < choices.size() && choices[bar] != '|')
        bar = ItemEnd(choices, bar);
      const std::string_view choice = choices.substr(from, bar - from);
      // The first fit wins and the last alternative is returned untested. In "(%|n)" the text %1
      // takes the first and 5 the second; with n in front, % would never be reached.
      if (bar >= choices.size() || Fits(choice, at)) return choice;
      from = bar + 1;
    }
  }
};

bool CheckSequence(std::string_view shape, std::string* problem) {
  for (size_t i = 0; i < shape.size();) {
    const size_t end = ItemEnd(shape, i);
    if (end == std::string_view::npos || end > shape.size()) {
      if (problem) *problem = "unbalanced bracket or quote";
      return false;
    }
    const std::string_view part = shape.substr(i, end - i);
    const char c = part[0];
    if (c == '[' || c == '{' || c == '(') {
      const std::string_view inner = part.substr(1, part.size() - 2);
      if (inner.empty()) {
        if (problem) *problem = "empty part";
        return false;
      }
      if (c == '(') {
        size_t from = 0;
        for (;;) {
          size_t bar = from;
          while (bar < inner.size() && inner[bar] != '|')
            bar = ItemEnd(inner, bar);
          if (bar == from || !CheckSequence(inner.substr(from, bar - from), problem)) {
            // A nested failure has already set its own message, which is kept; this one is for an
            // alternative with nothing in it.
            if (problem && problem->empty()) *problem = "empty alternative";
            return false;
          }
          if (bar >= inner.size()) break;
          from = bar + 1;
        }
      } else if (!CheckSequence(inner, problem)) {
        return false;
      }
    } else if (c == '\'') {
      if (part.size() < 3) {
        if (problem) *problem = "empty keyword";
        return false;
      }
    } else if (kItemLetters.find(c) == std::string_view::npos &&
               kPunctuation.find(c) == std::string_view::npos) {
      // Also catches a | outside round brackets and a ^ anywhere but at the start of the shape.
      if (problem) *problem = std::string("unknown item ") + c;
      return false;
    }
    i = end;
  }
  return true;
}

} // namespace

bool CheckShape(std::string_view shape, std::string* problem) {
  // Cleared first because CheckSequence tests for an empty message to see whether one was set. An
  // empty shape is valid.
  if (problem) problem->clear();
  if (!shape.empty() && shape[0] == '^') shape.remove_prefix(1);
  return CheckSequence(shape, problem);
}

int32_t ScanParameter(const char* text, int32_t position, OperandKind kind) {
  // Indexed by the value of OperandKind, so the order here must follow the enum; a kind beyond the
  // table gives -1.
  const char items[] = {'n', 's', 'l', 'c', '%', '$', '?', 'w', 'p', 'k'};
  const auto item = static_cast<size_t>(kind);
  if (item >= sizeof items) return -1;
  std::vector<ShapeOperand> operands;
  Walker walker{Scanner{text}, operands};
  int32_t at = position;
  return walker.Item(items[item], at) ? at : -1;
}

// On success, end is the offset behind the last item, and what follows it in the text is left for
// the caller to judge. On failure end is not written and operands may be partly filled.
bool ReadThroughShape(const char* text, int32_t position, std::string_view shape,
                      std::vector<ShapeOperand>& operands, int32_t& end) {
  operands.clear();
  Walker walker{Scanner{text}, operands};
  if (!shape.empty() && shape[0] == '^') {
    walker.scan.multiline = true;
    shape.remove_prefix(1);
  }
  int32_t at = position;
  if (!walker.Sequence(shape, at)) return false;
  end = at;
  return true;
}
