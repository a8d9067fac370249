// Where the characters of a line land: columns, pitches, the kinsoku rules
// with both lists and their chains, the end-of-line rule and the row overflow.
// Each cell of the window is matched against a reference rendering of every
// character, so that a wrong order or a wrong cell shows as a different grid.
#include <gtest/gtest.h>

#include <map>

#include "tests/text/text_display_fixture.h"

namespace {

constexpr int kGlyph = 12;

struct Geometry {
  int columns, rows, pitchX, pitchY;
};

std::string SetWindow(const Geometry& g) {
  // Cells from (4, 4), no delay, bold and shadow, the window over the whole screen.
  return "setwindow 4,4," + std::to_string(g.columns) + "," + std::to_string(g.rows) + ",12,12," +
         std::to_string(g.pitchX - kGlyph) + "," + std::to_string(g.pitchY - kGlyph) +
         ",0,1,1,#999999,0,0,159,119\n";
}

using Block = std::vector<uint8_t>;

Block CellCoverage(TextScreen& s, int x, int y) {
  Block block;
  for (int j = 0; j < kGlyph; ++j)
    for (int i = 0; i < kGlyph; ++i)
      block.push_back(s.coverage(x + i, y + j));
  return block;
}

// Coverage of each character drawn alone in cell (0, 0).
const std::map<std::string, Block>& References() {
  static const std::map<std::string, Block> references = [] {
    std::map<std::string, Block> out;
    for (const char* c : {"あ", "い", "う", "え", "お", "か", "。", "、", "「", "」", "ー", "（"}) {
      TextScreen s(SetWindow({5, 4, 14, 14}) + "puttext \"" + c + "/\"\n");
      s.run();
      out[c] = CellCoverage(s, 4, 4);
    }
    return out;
  }();
  return references;
}

// The grid of the window after the script: each row's cells as the character
// drawn there, '.' for an empty cell and '?' for anything else.
std::vector<std::string> Grid(TextScreen& s, const Geometry& g, int gridColumns) {
  std::vector<std::string> rows;
  const Block empty(kGlyph * kGlyph, 0);
  for (int row = 0; row < g.rows; ++row) {
    std::string text;
    for (int col = 0; col < gridColumns; ++col) {
      const Block cell = CellCoverage(s, 4 + col * g.pitchX, 4 + row * g.pitchY);
      std::string found = cell == empty ? "." : "?";
      for (const auto& [c, block] : References())
        if (block == cell) found = c;
      text += found;
    }
    rows.push_back(text);
  }
  return rows;
}

TEST(TextLayout, WhereEachCharacterLands) {
  struct Case {
    const char* what;
    Geometry geometry;
    const char* text;
    std::vector<std::string> grid;
    int col, row; // the cursor afterwards
  };
  const Geometry five{5, 4, 14, 14};
  const std::vector<Case> cases = {
      {"a full row wraps once, the end adds no row",
       five,
       "あいうえお",
       {"あいうえお", ".....", "....."},
       0,
       1},
      {"the next row goes on", five, "あいうえおかあ", {"あいうえお", "かあ...", "....."}, 0, 2},
      {"。 may not start a row: お goes down with it",
       five,
       "あいうえお。",
       {"あいうえ.", "お。...", "....."},
       0,
       2},
      {"、 likewise, on the second row",
       five,
       "あいうえおかいうえお、",
       {"あいうえお", "かいうえ.", "お、..."},
       0,
       3},
      {"a chain of closing characters goes down whole",
       five,
       "あいうえ。」",
       {"あいう..", "え。」..", "....."},
       0,
       2},
      {"markers between them do not part them",
       five,
       "あいうえお#ff0000。",
       {"あいうえ.", "お。...", "....."},
       0,
       2},
      {"「 may not end a row: it goes down with the next",
       five,
       "あいうえ「お",
       {"あいうえ.", "「お...", "....."},
       0,
       2},
      {"（ likewise", five, "あいうえ（お", {"あいうえ.", "（お...", "....."}, 0, 2},
      {"an opening bracket, its character and a closing one go down together",
       five,
       "あいう「え」",
       {"あいう..", "「え」..", "....."},
       0,
       2},
      {"ー after a full row moves its character down",
       five,
       "あいうえかー",
       {"あいうえ.", "かー...", "....."},
       0,
       2},
      {"kinsoku characters in mid-row change nothing",
       five,
       "あ。「い」",
       {"あ。「い」", ".....", "....."},
       0,
       1},
      {"a '/' keeps the row", five, "あい/", {"あい...", ".....", "....."}, 2, 0},
      {"blanks and markers take no cell",
       five,
       "あ い#ff0000う!s0え/",
       {"あいうえ.", ".....", "....."},
       4,
       0},
      {"a wide pitch", {3, 4, 30, 20}, "あいうえ", {"あいう", "え..", "..."}, 0, 2},
      {"columns 0: every character wraps at once", {0, 4, 14, 14}, "あい", {"あ..", "い..", "..."}, 0, 2},
  };
  for (const Case& c : cases) {
    TextScreen s(SetWindow(c.geometry) + "puttext \"" + c.text + "\"\n");
    s.run();
    const int gridColumns = c.geometry.columns > 0 ? c.geometry.columns : 3;
    std::vector<std::string> grid = Grid(s, c.geometry, gridColumns);
    grid.resize(c.grid.size());
    EXPECT_EQ(grid, c.grid) << c.what;
    EXPECT_EQ(s.e().textWindow.curCol, c.col) << c.what;
    EXPECT_EQ(s.e().textWindow.curRow, c.row) << c.what;
  }
}

TEST(TextLayout, RowOverflowAndItsEdges) {
  struct Case {
    const char* what;
    const char* text;
    bool overflows;
  } cases[] = {
      // Two rows of five.
      {"a line that ends on the last row", "あいうえおかいうえ", true},
      {"a full last row, even before a page wait", "あいうえおかいうえお\\", true},
      {"a page wait before the end of the last row", "あいうえおかいうえ\\", false},
      {"a '/' on the last row", "あいうえおかいうえ/", false},
  };
  for (const Case& c : cases) {
    TextScreen s(SetWindow({5, 2, 14, 14}) + "puttext \"" + c.text + "\"\n", "wait click 1 1\n");
    const ScriptError error = s.runToError();
    if (c.overflows) {
      EXPECT_EQ(error.caption, Sjis("エラー")) << c.what;
      EXPECT_EQ(ErrorText(error), Sjis("文字が枠をはみ出してしまいました。")) << c.what;
    } else {
      EXPECT_EQ(error.caption, "<no error>") << c.what;
    }
  }
}

} // namespace
