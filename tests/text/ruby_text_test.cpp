// Ruby text: with rubyon, (base/reading) lays the base out as text and draws
// the reading in glyphs of half the size centred above it; the pair is never
// split across rows; with rubyoff the same text is shown as written.
#include <gtest/gtest.h>

#include "tests/text/text_display_fixture.h"

namespace {

// Ten columns of 12 x 12 cells from (4, 20): room above the first row.
const char* kWindow = "setwindow 4,20,10,4,12,12,0,8,0,0,1,#999999,0,0,159,119\n";

// Pixels with text coverage in the rectangle.
int Inked(TextScreen& s, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      n += s.coverage(x, y) != 0;
  return n;
}

std::vector<uint8_t> Band(TextScreen& s, int y1, int y2) {
  std::vector<uint8_t> out;
  for (int y = y1; y <= y2; ++y)
    for (int x = 0; x < 160; ++x)
      out.push_back(s.coverage(x, y));
  return out;
}

TEST(RubyText, TheReadingIsDrawnSmallAboveItsBase) {
  TextScreen ruby(std::string(kWindow) + "rubyon\nputtext \"(漢字/かんじ)あ/\"\n");
  ruby.run();
  TextScreen plain(std::string(kWindow) + "puttext \"漢字あ/\"\n");
  plain.run();
  // The row holds the base and what follows as plain text.
  EXPECT_EQ(Band(ruby, 20, 31), Band(plain, 20, 31));
  EXPECT_EQ(ruby.e().textWindow.curCol, 3);
  // Above it, the reading: 6-pixel glyphs centred over the base's 24 pixels (x 7 to 24).
  EXPECT_GT(Inked(ruby, 7, 14, 24, 19), 10);
  EXPECT_EQ(Inked(ruby, 0, 14, 6, 19), 0);
  EXPECT_EQ(Inked(ruby, 25, 14, 159, 19), 0);
  EXPECT_EQ(Inked(plain, 0, 0, 159, 19), 0);
}

TEST(RubyText, ThePairIsNeverSplitAcrossRows) {
  TextScreen s(std::string(kWindow) + "rubyon\nputtext \"abcdefghijklmnopq(漢字/かんじ)/\"\n");
  s.run();
  EXPECT_EQ(s.e().textWindow.curRow, 1);
  EXPECT_EQ(s.e().textWindow.curCol, 2);
  EXPECT_GT(Inked(s, 4, 34, 27, 45), 10); // the base at the next row's start
  EXPECT_GT(Inked(s, 7, 28, 24, 33), 10); // its reading above it
}

TEST(RubyText, WithRubyOffTheTextIsShownAsWritten) {
  TextScreen s(std::string(kWindow) + "rubyon\nrubyoff\nputtext \"(ab/cd)/\"\n");
  s.run();
  EXPECT_EQ(s.e().textWindow.curCol, 3);
  EXPECT_EQ(s.e().textWindow.curHalf, 1);
}

} // namespace
