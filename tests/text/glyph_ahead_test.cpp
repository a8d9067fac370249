// Characters rendered ahead in the idle time of a wait: they come from the
// glyph cache when the page is drawn, and the page is the same, pixel for
// pixel, as one whose characters were rendered as they were drawn.
#include <gtest/gtest.h>

#include "core/script.h"
#include "tests/graphics/screen_script.h"
#include "text/draw_glyph.h"
#include "text/glyph_ahead.h"
#include "text/text_window.h"

namespace {

const char* kPage = "吾輩は猫である名前はまだ無いどこで生れたかとんと見当がつかぬ何でも薄暗い所で泣いていた";

struct Page : ScreenScript {
  explicit Page(const std::string& script) : ScreenScript(script, 320, 240) {
    engine->fonts.userFont = engine->fonts.currentFont = Sjis("ＭＳ ゴシック");
    ResetTextDefaults(*engine);
    engine->textWindow.glyphW = engine->textWindow.glyphH = 18;
    EXPECT_TRUE(SelectTextFont(*engine));
  }
  // Draws the text's characters in rows of ten cells.
  void draw(const std::string& cp932) {
    for (size_t i = 0; i + 1 < cp932.size(); i += 2) {
      const int cell = int(i / 2);
      DrawGlyph(*engine, uint8_t(cp932[i]), uint8_t(cp932[i + 1]), 4 + (cell % 10) * 20, 4 + (cell / 10) * 22,
                0xFFEECC);
    }
  }
};

TEST(GlyphsAhead, APageRenderedAheadEqualsOneRenderedAsDrawn) {
  const std::string text = Sjis(kPage);
  Page ahead("*start\n" + std::string(kPage) + "\nend\n"), asDrawn("*start\nend\n");
  ahead.engine->script.cursor = 0;
  RenderGlyphsAhead(*ahead.engine, 1000, 1000);
  const uint64_t renderedAhead = ahead.engine->textGlyphs.cache.rendered;
  EXPECT_GT(renderedAhead, 30u);
  ahead.draw(text);
  EXPECT_EQ(ahead.engine->textGlyphs.cache.rendered, renderedAhead); // every character came from the cache
  asDrawn.draw(text);
  EXPECT_EQ(asDrawn.engine->textGlyphs.cache.rendered, renderedAhead);
  EXPECT_EQ(ahead.engine->screen.display.bitmap.pixels, asDrawn.engine->screen.display.bitmap.pixels);
  EXPECT_EQ(ahead.engine->screen.textLayer.bitmap.pixels, asDrawn.engine->screen.textLayer.bitmap.pixels);
  EXPECT_EQ(ahead.engine->screen.textCoverage, asDrawn.engine->screen.textCoverage);
}

// The characters after the cursor are rendered in steps while a wait idles,
// and not again once they are in the cache; without the text window's font
// nothing is rendered.
TEST(GlyphsAhead, StepsThroughTheTextAfterTheCursorOnce) {
  Page page("*start\nbg #000000,1\n" + std::string(kPage) + "\nend\n");
  Engine& e = *page.engine;
  e.script.cursor = 0;
  RenderGlyphsAhead(e, 1000, 5);
  EXPECT_EQ(e.textGlyphs.cache.rendered, 5u);
  RenderGlyphsAhead(e, 1000, 1000);
  const uint64_t all = e.textGlyphs.cache.rendered;
  RenderGlyphsAhead(e, 1000, 1000);
  EXPECT_EQ(e.textGlyphs.cache.rendered, all);
  e.script.cursor = 1; // a new position looks again, and finds them cached
  RenderGlyphsAhead(e, 1000, 1000);
  EXPECT_EQ(e.textGlyphs.cache.rendered, all);

  Page otherFont("*start\n" + std::string(kPage) + "\nend\n");
  otherFont.engine->textWindow.glyphW = 20; // the font made last is no longer the window's
  otherFont.engine->script.cursor = 0;
  RenderGlyphsAhead(*otherFont.engine, 1000, 1000);
  EXPECT_EQ(otherFont.engine->textGlyphs.cache.rendered, 0u);
}

// A click wait's idle time renders the text that follows it.
TEST(GlyphsAhead, AClickWaitRendersTheNextLine) {
  Page page("*start\nsetwindow 4,4,10,8,18,18,2,4,0,1,1,#999999,0,0,319,239\n"
            "あ@\n" +
            std::string(kPage) + "\nend\n");
  page.run(); // the click wait idles until the idle limit ends the run
  const std::string next = Sjis(kPage);
  Engine& e = *page.engine;
  ASSERT_TRUE(TextFontSelected(e));
  int cached = 0;
  for (size_t i = 0; i + 1 < next.size(); i += 2)
    if (!PrepareGlyph(e.textGlyphs.cache, e.textGlyphs.renderer, uint8_t(next[i]), uint8_t(next[i + 1])))
      ++cached;
  EXPECT_EQ(cached, int(next.size() / 2));
}

} // namespace
