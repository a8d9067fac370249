/*
 * Turns the text of an input script into a list of events, one line at a time. A line loses its
 * comment, then gives up its timing word and its event name, and what is left is read either as
 * separate words or as one raw string, depending on the event. The small parsers only answer true
 * or false; the main loop words the error and adds the line number. The first bad line ends the
 * parse, and nothing is kept between calls.
 */
#include "platform/headless/input_script.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "platform/message_queue.h"

namespace {

// Takes a sign, so "-5" and "+5" both pass; out is written only on success.
bool ParseWhole(const std::string& word, long long minimum, long long maximum, long long& out) {
  if (word.empty() || word[0] == ' ') return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old ERANGE would refuse a good
  // number.
  errno = 0;
  const long long v = std::strtoll(word.c_str(), &end, 10);
  // strtoll stops at the first character it can't use: for "12x" end points at the x, and for a
  // lone "-" at the start of the word.
  if (*end != 0 || errno == ERANGE || v < minimum || v > maximum) return false;
  out = v;
  return true;
}

bool ParseInt32(const std::string& word, int32_t& out) {
  long long v = 0;
  if (!ParseWhole(word, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v)) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Milliseconds: digits only, 0 to 2^32 - 1.
bool ParseTime(const std::string& word, uint32_t& out) {
  // Refuses the signs ParseWhole would take: "++5" arrives here as "+5" and fails, as does the
  // empty rest of a lone "+".
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return false;
  long long v = 0;
  if (!ParseWhole(word, 0, std::numeric_limits<uint32_t>::max(), v)) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

// Key names: space, enter, escape and a few other named keys, or one printable
// ASCII character (letters give their upper-case key code).
const struct {
  const char* name;
  int32_t code;
} kKeyNames[] = {{"space", kKeySpace},         {"enter", kKeyEnter}, {"return", kKeyEnter},
                 {"escape", kKeyEscape},       {"esc", kKeyEscape},  {"tab", kKeyTab},
                 {"backspace", kKeyBackspace}, {"up", kKeyUp},       {"down", kKeyDown},
                 {"left", kKeyLeft},           {"right", kKeyRight}, {"pageup", kKeyPageUp},
                 {"pagedown", kKeyPageDown}};

// "key needs space, enter, ... or one character", naming every key the parser takes.
std::string BadKeyMessage() {
  std::string message = "key needs ";
  for (const auto& k : kKeyNames)
    message += std::string(k.name) + ", ";
  // Drops the ", " after the last name.
  message.resize(message.size() - 2);
  return message + " or one character";
}

bool ParseKey(const std::string& word, int32_t& code) {
  // Names match in lower case only: "Space" is refused.
  for (const auto& k : kKeyNames)
    if (word == k.name) {
      code = k.code;
      return true;
    }
  // The two bounds keep out bytes of UTF-8 characters whether char is signed (negative) or
  // unsigned (above 0x7F).
  if (word.size() == 1 && word[0] > ' ' && word[0] < 0x7F) {
    const char c = word[0];
    // 'q' is 113 - 97 + 65 = 81, the code of 'Q'; digits and punctuation keep their own code.
    code = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    return true;
  }
  return false;
}

// A quoted string "..." with the escapes \" \\ \n \t, and nothing after it.
bool ParseQuoted(const std::string& rest, std::string& out) {
  size_t at = rest.find_first_not_of(" \t");
  if (at == std::string::npos || rest[at] != '"') return false;
  // Filled while reading, so after a failure out may hold part of the string.
  out.clear();
  for (size_t i = at + 1; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '\\') {
      if (i + 1 >= rest.size()) return false;
      // Steps over the escaped character, so that \" does not end the string: "a\"b" gives a"b.
      const char e = rest[++i];
      if (e == 'n') out += '\n';
      else if (e == 't') out += '\t';
      else if (e == '"' || e == '\\') out += e;
      else return false;
    } else if (c == '"') {
      // Only blanks may follow the closing quote. An empty "" succeeds, so a caller that needs
      // text must check for it.
      return rest.find_first_not_of(" \t", i + 1) == std::string::npos;
    } else {
      out += c;
    }
  }
  return false;  // no closing quote
}

// Cuts the line at a '#' that is not inside a quoted string.
void StripComment(std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Skips an escaped quote, which would otherwise flip the state and let a later '#' in the
    // string cut the line. Outside quotes a backslash is an ordinary character.
    if (quoted && c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '#' && !quoted) {
      line.resize(i);
      return;
    }
  }
}

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // For "  ab " first is 2 and the last character is at 3, so the length is 3 + 1 - 2 = 2.
  return s.substr(first, s.find_last_not_of(" \t") + 1 - first);
}

}  // namespace

// Events are appended to what the vector already holds, and error is left alone on success.
bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Reads number by reference, so it names the line being parsed; returning false lets callers
  // write return fail(...).
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    // Counted before blank lines are skipped, so numbers match the file as an editor shows it.
    ++number;
    // A UTF-8 byte order mark would otherwise stick to the first word.
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    // With CRLF line ends the '\r' would count as text after a closing quote and stay in an
    // unquoted file name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    StripComment(line);
    std::istringstream words(line);
    std::string when, name;
    // Nothing but blanks or a comment.
    if (!(words >> when)) continue;
    InputEvent event;
    event.line = number;
    if (when == "wait") {
      event.timing = InputTiming::OnWait;
    } else {
      const bool relative = when[0] == '+';
      if (!ParseTime(relative ? when.substr(1) : when, event.time))
        return fail("bad time '" + when + "' (T, +T or wait)");
      event.timing = relative ? InputTiming::After : InputTiming::At;
    }
    if (!(words >> name)) return fail("missing event after '" + when + "'");
    std::string rest;
    // Kept unsplit, because text and screenshot need the blanks that splitting into words would
    // lose.
    std::getline(words, rest);
    std::vector<std::string> args;
    std::istringstream argWords(rest);
    for (std::string a; argWords >> a;) args.push_back(a);
    auto count = [&](size_t n) { return args.size() == n; };
    // The count is tested first, so args[1] is never read from a shorter list.
    auto xy = [&] { return count(2) && ParseInt32(args[0], event.x) && ParseInt32(args[1], event.y); };

    if (name == "move" || name == "click" || name == "rclick" || name == "down" || name == "up") {
      event.kind = name == "move"     ? InputKind::Move
                   : name == "click"  ? InputKind::Click
                   : name == "rclick" ? InputKind::RightClick
                   : name == "down"   ? InputKind::Down
                                      : InputKind::Up;
      if (!xy()) return fail(name + " needs X Y (whole numbers)");
    } else if (name == "wheel") {
      event.kind = InputKind::Wheel;
      if (!count(1) || !ParseInt32(args[0], event.value)) return fail("wheel needs DELTA (a whole number)");
    } else if (name == "key") {
      event.kind = InputKind::Key;
      if (!count(1) || !ParseKey(args[0], event.value)) return fail(BadKeyMessage());
      // The word as written, beside its code: "key a" gives text "a" and value 65.
      event.text = args[0];
    } else if (name == "rollback") {
      // Steps back a page, as the player's Page Up does.
      event.kind = InputKind::Key;
      if (!count(0)) return fail("rollback takes no arguments");
      // Gives the same value and text as "key pageup".
      event.value = kKeyPageUp;
      event.text = "pageup";
    } else if (name == "ctrl") {
      event.kind = InputKind::Ctrl;
      if (!count(1) || (args[0] != "on" && args[0] != "off")) return fail("ctrl needs on or off");
      event.value = args[0] == "on";
    } else if (name == "menu" || name == "post") {
      event.kind = name == "menu" ? InputKind::Menu : InputKind::Post;
      if (!count(1) || !ParseInt32(args[0], event.value)) return fail(name + " needs an ID (a whole number)");
    } else if (name == "answer") {
      event.kind = InputKind::Answer;
      if (!count(1) || (args[0] != "yes" && args[0] != "no" && args[0] != "ok"))
        return fail("answer needs yes, no or ok");
      event.text = args[0];
    } else if (name == "text") {
      event.kind = InputKind::Text;
      if (!ParseQuoted(rest, event.text)) return fail("text needs one quoted \"STRING\"");
    } else if (name == "screenshot") {
      event.kind = InputKind::Screenshot;
      // The rest of the line is the file name; quote it to keep spaces at its ends.
      const std::string file = Trim(rest);
      if (!file.empty() && file[0] == '"') {
        if (!ParseQuoted(file, event.text) || event.text.empty()) return fail("screenshot needs FILE");
      } else {
        // An unquoted name may have blanks inside it, as in: screenshot my shot.bmp
        event.text = file;
      }
      if (event.text.empty()) return fail("screenshot needs FILE");
    } else if (name == "close") {
      event.kind = InputKind::Close;
      if (!count(0)) return fail("close takes no arguments");
    } else {
      return fail("unknown event '" + name + "'");
    }
    // Reached only when the whole line was good, so no half-filled event gets into the list.
    events.push_back(std::move(event));
  }
  return true;
}
