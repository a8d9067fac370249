// Writes the command reference from the command tables, so that it names
// every command the engine knows, with the class and parameters it has.
#include "tools/command_reference.h"

#include <algorithm>
#include <set>

#include "core/commands.h"

namespace {

const char* ClassName(CommandClass cls) {
  switch (cls) {
  case CommandClass::Common: return "common";
  case CommandClass::DefineOnly: return "define block";
  case CommandClass::RunOnly: return "after game";
  }
  // Reached only by a value outside the cases above; the reference then shows an empty block.
  return "";
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  // A carriage return is cut at the end only, so files with CRLF line ends parse like the others.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

} // namespace

// Reads one description a line, skipping empty lines and those that begin with '#'. A bad line is
// added to problems and the reading goes on, so one run reports them all.
std::map<std::string, std::string> ParseCommandDescriptions(std::string_view text,
                                                            std::vector<std::string>& problems) {
  std::map<std::string, std::string> out;
  int lineNumber = 0;
  while (!text.empty()) {
    // A last line without a line feed ends at the end of the text; the same bound keeps
    // remove_prefix below within it.
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    const std::string name(Trim(line.substr(0, colon == std::string_view::npos ? 0 : colon)));
    // The npos test must come first, since colon + 1 would wrap to 0. Only the first colon splits,
    // so a description may hold more: "br: a: b" gives "a: b".
    if (colon == std::string_view::npos || name.empty() || Trim(line.substr(colon + 1)).empty()) {
      problems.push_back("line " + std::to_string(lineNumber) + ": not \"name: description\"");
      continue;
    }
    // emplace keeps the first description of a name; the repeat is only reported.
    if (!out.emplace(name, std::string(Trim(line.substr(colon + 1)))).second)
      problems.push_back("line " + std::to_string(lineNumber) + ": " + name + " is described twice");
  }
  return out;
}

std::string ShapeInWords(std::string_view shape) {
  if (!shape.empty() && shape[0] == '^') shape.remove_prefix(1);
  std::string out;
  // Puts a blank before a word unless one is there or a bracket has just opened. A '{' is not in
  // the test, so "{n}" first gives "{ number}…"; the tidying pass below drops that blank.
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
    // Quoted text is copied as it is. Without a closing quote the rest of the shape is taken and
    // the loop ends.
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
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == ' ' && i + 1 < out.size() && (out[i + 1] == ',' || out[i + 1] == ']' || out[i + 1] == ')'))
      continue;
    if (out[i] == ' ' && !tidy.empty() && (tidy.back() == '[' || tidy.back() == '(' || tidy.back() == '{'))
      continue;
    tidy += out[i];
  }
  return tidy;
}

std::string CommandReferenceMarkdown(const std::map<std::string, std::string>& descriptions,
                                     std::vector<std::string>& problems) {
  std::vector<const CommandEntry*> entries;
  // The list holds pointers into the tables, so their entries must live until the text is built.
  for (const CommandTable& table : AllCommandTables())
    for (const CommandEntry& entry : table)
      entries.push_back(&entry);
  // Sorting by name makes the output independent of the order of the tables.
  std::sort(entries.begin(), entries.end(),
            [](const CommandEntry* a, const CommandEntry* b) { return a->name < b->name; });
  std::string out = "# Command reference\n\n"
                    "Every command orvn knows, made from the engine's command tables (`make commands-doc`\n"
                    "writes this file again). *Block* says where a command may stand: in the define block\n"
                    "(before `game`), after `game`, or in both (common). Parameters: `number` is a number,\n"
                    "`%var` or an alias; `string` a quoted text, `$var` or an alias; `*label` a label;\n"
                    "`[...]` may be left out; `{...}…` may be repeated; `a | b` is one of them. The guide\n"
                    "to the language is [language.md](language.md).\n\n"
                    "| command | block | parameters |\n|---|---|---|\n";
  for (const CommandEntry* e : entries) {
    const std::string name(e->name);
    // A bar inside a table cell must be escaped, also in code.
    std::string words;
    // The shape "(c|i)" reads "(#rrggbb | picture)", whose bar would otherwise start a new cell.
    for (const char c : ShapeInWords(e->shape))
      words += c == '|' ? std::string("\\|") : std::string(1, c);
    // The link leads to the heading of the same name written in the second pass.
    out += "| [`" + name + "`](#" + name + ") | " + ClassName(e->cls) + " | " +
           (e->shape.empty() ? std::string("—") : "`" + words + "`") + " |\n";
  }
  out += "\n";
  std::set<std::string> known;
  for (const CommandEntry* e : entries) {
    const std::string name(e->name);
    known.insert(name);
    out += "## " + name + "\n\n`" + name + (e->shape.empty() ? "" : " " + ShapeInWords(e->shape)) + "` — " +
           ClassName(e->cls) + "\n\n";
    // A command without a description keeps its heading, so the table's link still has a target,
    // and is reported.
    const auto found = descriptions.find(name);
    if (found == descriptions.end()) {
      problems.push_back(name + " has no description");
    } else {
      out += found->second + "\n\n";
    }
  }
  // The opposite check: a misspelt name in the descriptions is reported here, and the command it
  // was meant for is reported above as having none.
  for (const auto& [name, text] : descriptions)
    if (!known.count(name)) problems.push_back(name + " is described but is no command");
  return out;
}
