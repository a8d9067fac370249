#include "platform/headless/input_script.h"

#include <cstdlib>
#include <sstream>

#include "platform/message_queue.h"

namespace {

bool ParseNumber(const std::string& word, int32_t& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  if (*end != 0) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Key names: space, enter, escape, or a single character.
bool ParseKey(const std::string& word, int32_t& code) {
  if (word == "space") code = kKeySpace;
  else if (word == "enter" || word == "return") code = kKeyEnter;
  else if (word == "escape" || word == "esc") code = kKeyEscape;
  else if (word == "up") code = kKeyUp;
  else if (word == "down") code = kKeyDown;
  else if (word == "left") code = kKeyLeft;
  else if (word == "right") code = kKeyRight;
  else if (word == "pageup") code = kKeyPageUp;
  else if (word == "pagedown") code = kKeyPageDown;
  else if (word.size() == 1) code = static_cast<unsigned char>(word[0]);
  else return false;
  return true;
}

// The rest of a line as a quoted string: "..." with \" and \\ escapes.
bool ParseQuoted(const std::string& rest, std::string& out) {
  size_t at = rest.find_first_not_of(" \t");
  if (at == std::string::npos || rest[at] != '"') return false;
  out.clear();
  for (size_t i = at + 1; i < rest.size(); ++i) {
    if (rest[i] == '\\' && i + 1 < rest.size()) {
      char c = rest[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else if (rest[i] == '"') {
      return rest.find_first_not_of(" \t", i + 1) == std::string::npos;
    } else {
      out += rest[i];
    }
  }
  return false;
}

}  // namespace

bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A '#' starts a comment, except inside a quoted text argument.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) quoted = !quoted;
      if (line[i] == '#' && !quoted) {
        line.resize(i);
        break;
      }
    }
    std::istringstream words(line);
    std::string when, name;
    if (!(words >> when)) continue;
    InputEvent event;
    event.line = number;
    if (when == "wait") {
      event.timing = InputTiming::OnWait;
    } else {
      const bool relative = when[0] == '+';
      int32_t t = 0;
      if (!ParseNumber(relative ? when.substr(1) : when, t) || t < 0) return fail("bad time '" + when + "'");
      event.timing = relative ? InputTiming::After : InputTiming::At;
      event.time = static_cast<uint32_t>(t);
    }
    if (!(words >> name)) return fail("missing event");
    std::vector<std::string> args;
    std::string rest;
    std::getline(words, rest);
    std::istringstream argWords(rest);
    for (std::string a; argWords >> a;) args.push_back(a);
    auto needArgs = [&](size_t n) { return args.size() == n; };
    auto xy = [&]() { return needArgs(2) && ParseNumber(args[0], event.x) && ParseNumber(args[1], event.y); };

    if (name == "move" || name == "click" || name == "rclick" || name == "down" || name == "up") {
      event.kind = name == "move"     ? InputKind::Move
                   : name == "click"  ? InputKind::Click
                   : name == "rclick" ? InputKind::RightClick
                   : name == "down"   ? InputKind::Down
                                      : InputKind::Up;
      if (!xy()) return fail(name + " needs X Y");
    } else if (name == "wheel") {
      event.kind = InputKind::Wheel;
      if (!needArgs(1) || !ParseNumber(args[0], event.value)) return fail("wheel needs DELTA");
    } else if (name == "key") {
      event.kind = InputKind::Key;
      if (!needArgs(1) || !ParseKey(args[0], event.value)) return fail("key needs space, enter, escape or a character");
      event.text = args[0];
    } else if (name == "ctrl") {
      event.kind = InputKind::Ctrl;
      if (!needArgs(1) || (args[0] != "on" && args[0] != "off")) return fail("ctrl needs on or off");
      event.value = args[0] == "on";
    } else if (name == "menu" || name == "post") {
      event.kind = name == "menu" ? InputKind::Menu : InputKind::Post;
      if (!needArgs(1) || !ParseNumber(args[0], event.value)) return fail(name + " needs an ID");
    } else if (name == "answer") {
      event.kind = InputKind::Answer;
      if (!needArgs(1) || (args[0] != "yes" && args[0] != "no" && args[0] != "ok"))
        return fail("answer needs yes, no or ok");
      event.text = args[0];
    } else if (name == "text") {
      event.kind = InputKind::Text;
      if (!ParseQuoted(rest, event.text)) return fail("text needs a quoted \"STRING\"");
    } else if (name == "screenshot") {
      event.kind = InputKind::Screenshot;
      if (!needArgs(1)) return fail("screenshot needs FILE");
      event.text = args[0];
    } else if (name == "close") {
      event.kind = InputKind::Close;
      if (!needArgs(0)) return fail("close takes no arguments");
    } else {
      return fail("unknown event '" + name + "'");
    }
    events.push_back(std::move(event));
  }
  return true;
}
