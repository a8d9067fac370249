// The input file of headless runs: lines to events, and bad lines to errors.
#include <gtest/gtest.h>

#include "platform/headless/input_script.h"
#include "platform/message_queue.h"

namespace {

// Feeds text to ParseInputScript and checks the events or the error that come back. Two tables
// carry most cases: a good line is parsed alone and its one event compared field by field, while a
// bad line is set between good ones so that the error must name its place. Other tests hold the
// key names in an error message against those the parser takes, and cover blank lines, comments
// and byte order marks. Events and errors go into variables local to the test, so no test depends
// on another.
struct GoodLine {
  const char* line;
  InputTiming timing;
  // A time written as "wait" has no number, and those rows expect 0 here.
  uint32_t time;
  InputKind kind;
  // A kind that does not use one of these must leave it 0, since all three are compared for every
  // row. value takes the wheel delta, the key code, 1 or 0 for ctrl on or off, or the number after
  // menu or post.
  int32_t x, y, value;
  // For a key this is its name as written, not its code: "wait key a" expects text "a" but value
  // 'A'.
  const char* text;
};

// The first word gives the timing: "1500" is At 1500, "+250" is After 250 and "wait" is OnWait. A
// # inside quotes belongs to the text. Quotes keep the leading blank of a file name, while inner
// blanks survive without them. 4294967295 is the largest uint32_t, and the bad lines hold the
// number after it.
const GoodLine kGoodLines[] = {
    {"0 move 10 20", InputTiming::At, 0, InputKind::Move, 10, 20, 0, ""},
    {"1500 click 320 240", InputTiming::At, 1500, InputKind::Click, 320, 240, 0, ""},
    {"+250 rclick 5 6", InputTiming::After, 250, InputKind::RightClick, 5, 6, 0, ""},
    {"wait down 1 2", InputTiming::OnWait, 0, InputKind::Down, 1, 2, 0, ""},
    {"wait up -3 799", InputTiming::OnWait, 0, InputKind::Up, -3, 799, 0, ""},
    {"+0 wheel -120", InputTiming::After, 0, InputKind::Wheel, 0, 0, -120, ""},
    {"10 wheel 240", InputTiming::At, 10, InputKind::Wheel, 0, 0, 240, ""},
    {"wait key space", InputTiming::OnWait, 0, InputKind::Key, 0, 0, kKeySpace, "space"},
    {"wait key enter", InputTiming::OnWait, 0, InputKind::Key, 0, 0, kKeyEnter, "enter"},
    {"wait key escape", InputTiming::OnWait, 0, InputKind::Key, 0, 0, kKeyEscape, "escape"},
    {"wait key a", InputTiming::OnWait, 0, InputKind::Key, 0, 0, 'A', "a"},
    {"wait key Z", InputTiming::OnWait, 0, InputKind::Key, 0, 0, 'Z', "Z"},
    {"wait key 7", InputTiming::OnWait, 0, InputKind::Key, 0, 0, '7', "7"},
    {"wait key up", InputTiming::OnWait, 0, InputKind::Key, 0, 0, kKeyUp, "up"},
    {"0 ctrl on", InputTiming::At, 0, InputKind::Ctrl, 0, 0, 1, ""},
    {"+3000 ctrl off", InputTiming::After, 3000, InputKind::Ctrl, 0, 0, 0, ""},
    {"wait menu 40004", InputTiming::OnWait, 0, InputKind::Menu, 0, 0, 40004, ""},
    {"wait answer yes", InputTiming::OnWait, 0, InputKind::Answer, 0, 0, 0, "yes"},
    {"wait answer no", InputTiming::OnWait, 0, InputKind::Answer, 0, 0, 0, "no"},
    {"5 answer ok", InputTiming::At, 5, InputKind::Answer, 0, 0, 0, "ok"},
    {"wait text \"Taro\"", InputTiming::OnWait, 0, InputKind::Text, 0, 0, 0, "Taro"},
    {"wait text \"太郎 # not a comment\"", InputTiming::OnWait, 0, InputKind::Text, 0, 0, 0, "太郎 # not a comment"},
    {"wait text \"a \\\"q\\\" \\\\ b\\nc\\td\"", InputTiming::OnWait, 0, InputKind::Text, 0, 0, 0, "a \"q\" \\ b\nc\td"},
    {"wait text \"\"", InputTiming::OnWait, 0, InputKind::Text, 0, 0, 0, ""},
    {"100 screenshot shot.png", InputTiming::At, 100, InputKind::Screenshot, 0, 0, 0, "shot.png"},
    {"100 screenshot out dir/my shot.png", InputTiming::At, 100, InputKind::Screenshot, 0, 0, 0, "out dir/my shot.png"},
    {"100 screenshot \" lead.png\"", InputTiming::At, 100, InputKind::Screenshot, 0, 0, 0, " lead.png"},
    {"wait close", InputTiming::OnWait, 0, InputKind::Close, 0, 0, 0, ""},
    {"wait post 1034", InputTiming::OnWait, 0, InputKind::Post, 0, 0, 1034, ""},
    {"4294967295 post 1044", InputTiming::At, 4294967295u, InputKind::Post, 0, 0, 1044, ""},
    {"  \t 7   click   1\t2   # trailing comment", InputTiming::At, 7, InputKind::Click, 1, 2, 0, ""},
    {"0 close\r", InputTiming::At, 0, InputKind::Close, 0, 0, 0, ""},
};

// Rows have no newline at their end, so this also shows that the last line of a file needs none.
TEST(InputScript, EveryEventLineParses) {
  for (const GoodLine& c : kGoodLines) {
    SCOPED_TRACE(c.line);
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(c.line, events, error)) << error;
    ASSERT_EQ(events.size(), 1u);
    const InputEvent& e = events[0];
    EXPECT_EQ(e.timing, c.timing);
    EXPECT_EQ(e.time, c.time);
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.x, c.x);
    EXPECT_EQ(e.y, c.y);
    EXPECT_EQ(e.value, c.value);
    // For other kinds the "" in the table is only a filler and is not compared.
    if (c.kind == InputKind::Answer || c.kind == InputKind::Text || c.kind == InputKind::Screenshot ||
        c.kind == InputKind::Key) {
      EXPECT_EQ(e.text, c.text);
    }
    EXPECT_EQ(e.line, 1);
  }
}

struct BadLine {
  const char* line;
  const char* errorPart;  // a part of the message that names the problem
};

// Rows go from a bad time through a missing or unknown event to wrong arguments. 4294967296 is one
// more than a uint32_t holds, and 99999999999 does not fit an int32_t coordinate. Event names and
// answers must match in case, so "Click" and "Yes" fail, while a key letter may have either case.
const BadLine kBadLines[] = {
    {"click 1 2", "bad time 'click'"},
    {"-5 click 1 2", "bad time '-5'"},
    {"1.5 click 1 2", "bad time '1.5'"},
    {"+ click 1 2", "bad time '+'"},
    {"++5 click 1 2", "bad time '++5'"},
    {"4294967296 close", "bad time"},
    {"10", "missing event"},
    {"wait", "missing event"},
    {"10 jump 1 2", "unknown event 'jump'"},
    {"10 Click 1 2", "unknown event 'Click'"},
    {"10 click 1", "click needs X Y"},
    {"10 click 1 2 3", "click needs X Y"},
    {"10 move x 2", "move needs X Y"},
    {"10 down 1 2.5", "down needs X Y"},
    {"10 up 99999999999 0", "up needs X Y"},
    {"10 wheel", "wheel needs DELTA"},
    {"10 wheel up", "wheel needs DELTA"},
    {"10 key", "key needs"},
    {"10 key ctrl", "key needs"},
    {"10 key ab", "key needs"},
    {"10 key space enter", "key needs"},
    {"10 ctrl", "ctrl needs on or off"},
    {"10 ctrl yes", "ctrl needs on or off"},
    {"10 menu", "menu needs an ID"},
    {"10 menu file", "menu needs an ID"},
    {"10 post 1034 1044", "post needs an ID"},
    {"10 answer", "answer needs yes, no or ok"},
    {"10 answer cancel", "answer needs yes, no or ok"},
    {"10 answer Yes", "answer needs yes, no or ok"},
    {"10 text Taro", "text needs one quoted"},
    {"10 text \"Taro", "text needs one quoted"},
    {"10 text \"Taro\" extra", "text needs one quoted"},
    {"10 text \"bad \\q escape\"", "text needs one quoted"},
    {"10 screenshot", "screenshot needs FILE"},
    {"10 screenshot \"\"", "screenshot needs FILE"},
    {"10 close now", "close takes no arguments"},
};

// One bad line fails the whole parse, although the lines around it are good. What events holds
// after a failure is not checked.
TEST(InputScript, BadLinesAreErrorsWithTheirLineNumber) {
  for (const BadLine& c : kBadLines) {
    SCOPED_TRACE(c.line);
    std::vector<InputEvent> events;
    std::string error;
    // Two good lines and a comment before the bad one: the error names line 4.
    const std::string text = std::string("0 move 1 1\n# comment\n+5 key a\n") + c.line + "\n10 close\n";
    EXPECT_FALSE(ParseInputScript(text, events, error));
    EXPECT_EQ(error.rfind("line 4: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
  }
}

// The list in the message and the names the parser accepts are both held against one table, so a
// name lost from either fails the test. "enter" and "return" share a code, as do "escape" and
// "esc".
TEST(InputScript, ABadKeyNamesEveryKeyTheParserTakes) {
  // The key names of the input file's documentation, each with its key code.
  const struct {
    const char* name;
    int32_t code;
  } kNamedKeys[] = {{"space", kKeySpace},         {"enter", kKeyEnter}, {"return", kKeyEnter},
                    {"escape", kKeyEscape},       {"esc", kKeyEscape},  {"tab", kKeyTab},
                    {"backspace", kKeyBackspace}, {"up", kKeyUp},       {"down", kKeyDown},
                    {"left", kKeyLeft},           {"right", kKeyRight}, {"pageup", kKeyPageUp},
                    {"pagedown", kKeyPageDown}};
  std::vector<InputEvent> events;
  std::string error;
  ASSERT_FALSE(ParseInputScript("10 key shift\n", events, error));
  EXPECT_NE(error.find("or one character"), std::string::npos) << error;
  for (const auto& key : kNamedKeys) {
    SCOPED_TRACE(key.name);
    // Whole words of the list: "up" must not be found only inside "pageup".
    EXPECT_TRUE(error.find(std::string(" ") + key.name + ",") != std::string::npos ||
                error.find(std::string(" ") + key.name + " or") != std::string::npos)
        << error;
    std::vector<InputEvent> parsed;
    std::string none;
    ASSERT_TRUE(ParseInputScript(std::string("10 key ") + key.name + "\n", parsed, none)) << none;
    EXPECT_EQ(parsed[0].value, key.code);
  }
}

TEST(InputScript, CommentsBlankLinesAndOrderAreKept) {
  const std::string text =
      "\xEF\xBB\xBF# an input file written with a byte order mark\n"
      "\n"
      "   \t\n"
      "1000 click 10 10   # first\r\n"
      "#500 click 1 1\n"
      "wait key enter\n"
      "+20 post 1034\n";
  std::vector<InputEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript(text, events, error)) << error;
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, InputKind::Click);
  EXPECT_EQ(events[0].line, 4);
  EXPECT_EQ(events[1].kind, InputKind::Key);
  EXPECT_EQ(events[1].line, 6);
  EXPECT_EQ(events[2].kind, InputKind::Post);
  // "+20" is stored as After with 20, not added to the 1000 of the earlier click.
  EXPECT_EQ(events[2].timing, InputTiming::After);
  EXPECT_EQ(events[2].time, 20u);
  EXPECT_EQ(events[2].line, 7);
}

TEST(InputScript, ByteOrderMarkOnlyAtTheStart) {
  std::vector<InputEvent> events;
  std::string error;
  EXPECT_FALSE(ParseInputScript("0 close\n\xEF\xBB\xBF" "0 close\n", events, error));
  EXPECT_EQ(error.rfind("line 2: bad time", 0), 0u) << error;
}

TEST(InputScript, EmptyFileHasNoEvents) {
  std::vector<InputEvent> events;
  std::string error;
  EXPECT_TRUE(ParseInputScript("", events, error));
  EXPECT_TRUE(ParseInputScript("# nothing\n\n", events, error));
  EXPECT_TRUE(events.empty());
}

}  // namespace
