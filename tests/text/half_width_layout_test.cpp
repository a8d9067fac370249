// Where half-width characters land: half a cell each, a full-width character
// after an odd number of them on the half cell, words moved whole to the next
// row (or broken at its end when longer than a row), spaces as half cells
// (none at the start of a wrapped row), markers at every character position,
// and '%' and '?' that read as no reference shown as themselves. Each half
// cell of the window is matched against a reference rendering.
#include <gtest/gtest.h>

#include <map>

#include "tests/text/text_display_fixture.h"

namespace {

constexpr int kGlyph = 12;
constexpr int kHalf = kGlyph / 2;
constexpr int kColumns = 10;
constexpr int kRows = 4;
constexpr int kPitchY = 14;

// Ten columns of 12 x 12 cells without spacing from (4, 4), not bold, so
// that every half cell is 6 pixels wide and holds its own character's ink.
const char* kWindow = "setwindow 4,4,10,4,12,12,0,2,0,0,1,#999999,0,0,159,119\n";

using Block = std::vector<uint8_t>;

Block HalfBlock(TextScreen& s, int x, int y) {
  Block block;
  for (int j = 0; j < kGlyph; ++j)
    for (int i = 0; i < kHalf; ++i)
      block.push_back(s.coverage(x + i, y + j));
  return block;
}

struct References {
  std::map<std::string, Block> half;                   // a half-width character alone in a cell's first half
  std::map<std::string, std::pair<Block, Block>> wide; // the two halves of a full-width character
};

const References& Refs() {
  static const References refs = [] {
    References out;
    const std::string halves = "abcdefghijklmnopqrstuvwxyzST0123456789.%?!#/@";
    for (char c : halves) {
      std::string text(1, c);
      if (c == '@') continue;
      // Followed by another, so that '/' is no line end.
      TextScreen s(std::string(kWindow) + "puttext \"" + text + "a/\"\n");
      s.run();
      out.half[text] = HalfBlock(s, 4, 4);
    }
    for (const char* c : {"あ", "い", "ァ", "ソ", "。"}) {
      TextScreen s(std::string(kWindow) + "puttext \"" + c + "/\"\n");
      s.run();
      out.wide[c] = {HalfBlock(s, 4, 4), HalfBlock(s, 4 + kHalf, 4)};
    }
    return out;
  }();
  return refs;
}

// Each row's half cells: a half-width character as itself, a full-width one
// (two halves) as itself, '.' for an empty half and '?' for anything else.
std::vector<std::string> Grid(TextScreen& s) {
  const Block empty(kGlyph * kHalf, 0);
  std::vector<std::string> rows;
  for (int row = 0; row < kRows; ++row) {
    std::string text;
    const int y = 4 + row * kPitchY;
    for (int h = 0; h < 2 * kColumns;) {
      const Block block = HalfBlock(s, 4 + h * kHalf, y);
      std::string found = block == empty ? "." : "?";
      int step = 1;
      for (const auto& [c, ref] : Refs().half)
        if (ref == block && block != empty) found = c;
      if (h + 1 < 2 * kColumns)
        for (const auto& [c, ref] : Refs().wide)
          if (ref.first == block && ref.second == HalfBlock(s, 4 + (h + 1) * kHalf, y)) {
            found = c;
            step = 2;
          }
      text += found;
      h += step;
    }
    rows.push_back(text);
  }
  return rows;
}

TEST(HalfWidthLayout, WhereEachCharacterLands) {
  struct Case {
    const char* what;
    const char* script; // after the window
    std::vector<std::string> grid;
    int col, half, row; // the cursor afterwards
    const char* input = "";
  };
  const std::vector<Case> cases = {
      {"words move whole to the next row, spaces are half cells",
       "puttext \"the waters fell at last.\"",
       {"the.waters.fell.at..", "last................"},
       0,
       0,
       2},
      {"an odd-length word puts the full-width character on the half cell",
       "puttext \"abcあい/\"",
       {"abcあい.............", "....................", "...................."},
       3,
       1,
       0},
      {"a full-width character that would cross the row's end starts the next row",
       "puttext \"abcdefghijklmnopqrsあ/\"",
       {"abcdefghijklmnopqrs.", "あ.................."},
       1,
       0,
       1},
      {"spaces at the start of a row that wrapping began are dropped",
       "puttext \"abcdefghij klmnopqrs   tu/\"",
       {"abcdefghij.klmnopqrs", "tu.................."},
       1,
       0,
       1},
      {"a space at the start of a line's own row is kept",
       "puttext \" ab/\"",
       {".ab................."},
       1,
       1,
       0},
      {"a word longer than a row breaks at the row's end",
       "puttext \"ab cdefghijklmnopqrstuvwxyz/\"",
       {"ab.cdefghijklmnopqrs", "tuvwxyz............."},
       3,
       1,
       1},
      {"between full-width characters a space takes no cell, as it did",
       "puttext \"あ い/\"",
       {"あい................"},
       2,
       0,
       0},
      {"markers on odd and even bytes wait and take no cell",
       "puttext \"a@bc@d\\e/\"",
       {"e..................."},
       0,
       1,
       0,
       "wait click 1 1\nwait click 1 1\nwait click 1 1\n"},
      {"an @ or \\ that is a full-width character's second byte is drawn",
       "puttext \"ァソ/\"",
       {"ァソ................"},
       2,
       0,
       0},
      {"'!', '#' and '/' that are no markers are shown",
       "puttext \"a!b#c/d/\"",
       {"a!b#c/d............."},
       3,
       1,
       0},
      {"'%' and '?' that read as no reference are shown",
       "mov %3,7\n`50% as? %3 a?/",
       {"50%.as?.7.a?........"},
       6,
       0,
       0},
  };
  for (const Case& c : cases) {
    TextScreen s(std::string(kWindow) + c.script + "\n", c.input);
    const ScriptError error = s.runToError();
    EXPECT_EQ(error.caption, "<no error>") << c.what << ": " << Utf8(ErrorText(error));
    std::vector<std::string> grid = Grid(s);
    grid.resize(c.grid.size());
    EXPECT_EQ(grid, c.grid) << c.what;
    EXPECT_EQ(s.e().textWindow.curCol, c.col) << c.what;
    EXPECT_EQ(s.e().textWindow.curHalf, c.half) << c.what;
    EXPECT_EQ(s.e().textWindow.curRow, c.row) << c.what;
  }
}

// getcursorpos reads the cursor in pixels, half cells included: a row's x is
// textX + 12 for each whole cell and 6 more on the half cell.
TEST(HalfWidthLayout, CursorPositionReadsHalfCells) {
  struct Case {
    const char* what;
    const char* script;
    int x, y;
  };
  const Case cases[] = {
      {"after an odd number of half-width characters", "puttext \"abc/\"", 4 + 12 + 6, 4},
      {"after an even number", "puttext \"abcd/\"", 4 + 2 * 12, 4},
      {"a full-width character after an odd run", "puttext \"abcあ/\"", 4 + 2 * 12 + 6, 4},
      {"a half-width space counts", "puttext \"a b/\"", 4 + 12 + 6, 4},
      {"on a row that a word moved to", "puttext \"abcdefghijklmnopq rstuv/\"", 4 + 2 * 12 + 6, 4 + kPitchY},
  };
  for (const Case& c : cases) {
    TextScreen s(std::string(kWindow) + c.script + "\ngetcursorpos %1,%2\n");
    const ScriptError error = s.runToError();
    EXPECT_EQ(error.caption, "<no error>") << c.what << ": " << Utf8(ErrorText(error));
    EXPECT_EQ(s.e().vars.numbers[1], c.x) << c.what;
    EXPECT_EQ(s.e().vars.numbers[2], c.y) << c.what;
  }
}

// Each half-width character of clickstr is a click-string character of its
// own: text waits after the last of a run of them, and a full-width character
// whose second byte equals one of them does not count.
TEST(HalfWidthLayout, HalfWidthClickStringCharacters) {
  struct Case {
    const char* what;
    const char* define;
    const char* script;
    const char* transcript;
  };
  const Case cases[] = {
      {"each character waits", "clickstr \".,\",0", "puttext \"Go. Now, fine/\"", "Go.@ Now,@"},
      {"a run waits once, after its last", "clickstr \".,\",0", "puttext \"Wait.,. ok/\"", "Wait.,.@"},
      {"half-width and full-width characters mixed", "clickstr \"。.\",0", "puttext \"あ。b.c/\"",
       "あ。@b.@"},
      // "、" is 0x81 0x41: its second byte is an 'A'.
      {"a full-width character is not its bytes", "clickstr \"A\",0", "puttext \"あ、b/\"", ""},
      {"a half-width katakana", "clickstr \"ｧ\",0", "puttext \"aｧb/\"", "aｧ@"},
  };
  for (const Case& c : cases) {
    TextScreen s(std::string(kWindow) + c.script + "\n", "wait click 1 1\nwait click 1 1\nwait click 1 1\n",
                 160, 120, "", c.define);
    const ScriptError error = s.runToError();
    EXPECT_EQ(error.caption, "<no error>") << c.what << ": " << Utf8(ErrorText(error));
    EXPECT_EQ(s.platform.transcript, c.transcript) << c.what;
  }
}

} // namespace
