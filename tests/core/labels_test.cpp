// The label scan, the jump to a label and the name logs' membership test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/script.h"
#include "tests/support/game_fixture.h"

namespace {

using Names = std::vector<std::string>;

// The text at a label's position, up to the end of its line.
std::string TextAt(const ScriptHarness& h, const std::string& name) {
  for (const Label& label : h.engine->script.labels)
    if (label.name == name) {
      std::string rest(h.engine->script.buffer.data() + label.position);
      return rest.substr(0, rest.find('\n'));
    }
  return "<no label " + name + ">";
}

TEST(ScanLabels, NamesAndPositions) {
  ScriptHarness h(
      "*alone\n"
      "first line\n"
      "*Comment ;text after the label\n"
      "*command:end\n"
      "  \t*indented\t \n"
      "second line\n"
      "* spaced\n"
      "third\n"
      "*blankline  \n"
      "\n"
      "fourth\n"
      "text *notalabel\n"
      "end:*aftercolon\n"
      "*last");
  const auto& labels = h.engine->script.labels;
  ASSERT_EQ(labels.size(), 7u);
  const char* names[] = {"alone", "comment", "command", "indented", "spaced", "blankline", "last"};
  for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i].name, names[i]);
  EXPECT_EQ(TextAt(h, "alone"), "first line");               // alone on its line: the next line
  EXPECT_EQ(TextAt(h, "comment"), ";text after the label");  // followed by text: that text
  EXPECT_EQ(TextAt(h, "command"), ":end");
  EXPECT_EQ(TextAt(h, "indented"), "second line");
  EXPECT_EQ(TextAt(h, "spaced"), "third");
  EXPECT_EQ(TextAt(h, "blankline"), "");  // only one newline is stepped over
  EXPECT_EQ(h.engine->script.labels[5].position + 1,
            static_cast<int32_t>(std::string(h.engine->script.buffer.data()).find("fourth")));
  EXPECT_EQ(TextAt(h, "last"), "");
  EXPECT_EQ(h.engine->script.labels[6].position, h.engine->script.length);
}

TEST(ScanLabels, DigitLeadingNameIsTheEmptyName) {
  ScriptHarness h("*1abc\nx\n", true);
  ASSERT_EQ(h.engine->script.labels.size(), 1u);
  EXPECT_EQ(h.engine->script.labels[0].name, "");
  EXPECT_EQ(TextAt(h, ""), "1abc");

  ScriptHarness twice("*1\n*2\n", false);
  const ScriptError e = twice.expectError([&] { ScanLabels(*twice.engine); });
  EXPECT_EQ(e.caption, Sjis("エラー"));
  EXPECT_EQ(ErrorText(e), Sjis("ラベル*の多重定義です。"));
}

TEST(ScanLabels, DuplicatesAcrossCase) {
  ScriptHarness h("*Start\nx\n*START\n", false);
  const ScriptError e = h.expectError([&] { ScanLabels(*h.engine); });
  EXPECT_EQ(e.caption, Sjis("エラー"));
  EXPECT_EQ(ErrorText(e), Sjis("ラベル*startの多重定義です。"));
  EXPECT_NE(e.message.find("0.txt line:3\n"), std::string::npos);
}

TEST(ScanLabels, FiveThousandLabels) {
  std::string script;
  for (int i = 0; i < 5000; ++i) script += "*l" + std::to_string(i) + "\n";
  ScriptHarness ok(script);
  EXPECT_EQ(ok.engine->script.labels.size(), 5000u);
  EXPECT_EQ(ok.engine->script.labels[4999].name, "l4999");

  ScriptHarness tooMany(script + "*l5000\n", false);
  const ScriptError e = tooMany.expectError([&] { ScanLabels(*tooMany.engine); });
  EXPECT_EQ(e.caption, Sjis("エラー"));
  EXPECT_EQ(ErrorText(e), Sjis("ラベルが5000を超えました。"));

  // A duplicate is reported before the count.
  ScriptHarness duplicate(script + "*l0\n", false);
  const ScriptError d = duplicate.expectError([&] { ScanLabels(*duplicate.engine); });
  EXPECT_EQ(ErrorText(d), Sjis("ラベル*l0の多重定義です。"));
}

TEST(ScanLabels, RescanReplacesTheTable) {
  ScriptHarness h("*a\n*b\n");
  SetScriptText(h.engine->script, "*c\n");
  ScanLabels(*h.engine);
  ASSERT_EQ(h.engine->script.labels.size(), 1u);
  EXPECT_EQ(h.engine->script.labels[0].name, "c");
}

TEST(ScanLabels, TooLongLabelName) {
  ScriptHarness h("*" + std::string(255, 'a') + "\n", false);
  const ScriptError e = h.expectError([&] { ScanLabels(*h.engine); });
  EXPECT_EQ(e.caption, Sjis("命令エラー"));
  EXPECT_EQ(ErrorText(e), Sjis("長すぎるトークンです:") + std::string(255, 'a'));
}

TEST(JumpToLabel, FoldsCaseAndRecordsTheLabelLog) {
  ScriptHarness h("*start\nfirst\n*Sub_2\nsecond\n");
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {{"start", "first"}, {"START", "first"}, {"sub_2", "second"}, {"SuB_2", "second"}};
  for (const Case& c : cases) {
    h.engine->script.cursor = 0;
    JumpToLabel(*h.engine, c.name);
    EXPECT_EQ(h.rest().substr(0, h.rest().find('\n')), c.text) << c.name;
  }
  // Every label jumped to is logged once, upper-cased.
  const auto& log = h.engine->logs.labelLog.entries;
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "START");
  EXPECT_EQ(log[1], "SUB_2");
  EXPECT_TRUE(IsInList(h.engine->logs.labelLog, "Start"));
  EXPECT_FALSE(IsInList(h.engine->logs.labelLog, "first"));
}

TEST(JumpToLabel, MissingLabelKeepsTheNameAsGiven) {
  ScriptHarness h("*start\nend:*aftercolon\n");
  for (const char* name : {"NoSuch", "aftercolon", "", "Start2"}) {
    const ScriptError e = h.expectError([&] { JumpToLabel(*h.engine, name); });
    EXPECT_EQ(e.caption, Sjis("ラベルエラー")) << name;
    EXPECT_EQ(ErrorText(e), Sjis("ラベル*") + name + Sjis("は存在しません")) << name;
  }
  EXPECT_EQ(h.engine->logs.labelLog.entries.size(), 0u);  // failed jumps log nothing

  const std::string longName(300, 'q');
  const ScriptError e = h.expectError([&] { JumpToLabel(*h.engine, longName); });
  EXPECT_EQ(ErrorText(e), Sjis("ラベル*") + longName + Sjis("は存在しません"));
}

// Puts entries in place of the log's content, as reading the log file does.
void ReplaceLog(NameLog& log, const std::vector<std::string>& entries) {
  log.entries.clear();
  log.lookup.clear();
  for (const std::string& entry : entries)
    AddToList(log, entry);
}

// A label remembers where it stands in the log; whatever the log went through meanwhile, a jump
// must leave the label in the log exactly once, and add nothing that is there already.
TEST(JumpToLabel, LogsEachLabelOnceAfterTheLogWasClearedOrReplaced) {
  ScriptHarness h("*start\nfirst\n*sub\nsecond\n*other\nthird\n");
  NameLog& log = h.engine->logs.labelLog;
  struct Step {
    const char* what;
    Names replaceWith; // the log's content before the jumps (empty: keep it); {"-"}: clear it
    Names jumps;
    Names logAfter;
  };
  const Step steps[] = {
      {"first jumps", {}, {"start", "sub", "start", "SUB"}, {"START", "SUB"}},
      {"cleared", {"-"}, {"sub", "start", "sub"}, {"SUB", "START"}},
      // start's entry stood at 1, where OTHER is now; sub's at 0, where it still is
      {"loaded", {"SUB", "OTHER"}, {"start", "sub", "other", "start"}, {"SUB", "OTHER", "START"}},
      // every entry moved; start's old place is beyond the end
      {"loaded again", {"OTHER", "SUB"}, {"sub", "other", "start", "sub"}, {"OTHER", "SUB", "START"}},
      {"cleared again", {"-"}, {"other", "other"}, {"OTHER"}},
  };
  for (const Step& step : steps) {
    if (step.replaceWith == Names{"-"})
      ReplaceLog(log, {});
    else if (!step.replaceWith.empty())
      ReplaceLog(log, step.replaceWith);
    for (const std::string& name : step.jumps)
      JumpToLabel(*h.engine, name);
    EXPECT_EQ(log.entries, step.logAfter) << step.what;
    EXPECT_EQ(log.lookup.size(), log.entries.size()) << step.what;
  }
}

TEST(JumpToLabel, AFullLogTakesNoMoreLabels) {
  ScriptHarness h("*start\nfirst\n");
  NameLog& log = h.engine->logs.labelLog;
  Names full;
  for (size_t i = 0; i < kMaxLabelLogEntries; ++i)
    full.push_back("L" + std::to_string(i));
  ReplaceLog(log, full);
  for (int i = 0; i < 2; ++i)
    JumpToLabel(*h.engine, "start");
  EXPECT_EQ(log.entries.size(), kMaxLabelLogEntries);
  EXPECT_FALSE(IsInList(log, "start"));
  ReplaceLog(log, {});
  JumpToLabel(*h.engine, "start");
  EXPECT_EQ(log.entries, Names{"START"});
}

TEST(IsInList, UpperCaseAndBackslashForm) {
  NameLog log;
  AddToList(log, "bg/Pic.bmp");
  AddToList(log, "BG\\PIC.BMP");  // the same entry
  AddToList(log, Sjis("日本/語.bmp"));
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[0], "BG\\PIC.BMP");
  EXPECT_EQ(log.entries[1], Sjis("日本\\語.BMP"));
  struct Case {
    std::string name;
    bool found;
  };
  const Case cases[] = {{"bg/pic.bmp", true},        {"BG/PIC.BMP", true},        {"bg\\pic.bmp", true},
                        {"bg/pic.bm", false},        {"pic.bmp", false},          {"", false},
                        {Sjis("日本/語.bmp"), true}, {Sjis("日本\\語.BMP"), true}};
  for (const Case& c : cases) EXPECT_EQ(IsInList(log, c.name), c.found) << Utf8(c.name);
}

}  // namespace
