// The image tag parser: every option, cell parts and their errors.
#include "graphics/image_tag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/surface.h"

namespace {

struct TagCase {
  std::string tag;
  int32_t mode;  // -1: no option that sets the mode
  std::string fileName;
  int32_t cells = 1;
  int32_t interval = 0;
  int32_t loopMode = 0;
  std::vector<int32_t> durations = {};
  bool stepTimeSet = false;
};

TEST(ImageTag, OptionsAndCellParts) {
  const std::vector<TagCase> cases = {
      {"walk.bmp", -1, "walk.bmp"},
      {"bg\\sky.bmp", -1, "bg\\sky.bmp"},
      {":a;a.bmp", kModeAlpha, "a.bmp"},
      {":l;b.bmp", kModeLeftUp, "b.bmp"},
      {":r;c.bmp", kModeRightUp, "c.bmp"},
      {":c;d.bmp", kModeCopy, "d.bmp"},
      {": \t a;e.bmp", kModeAlpha, "e.bmp"},  // blanks after the ':' are skipped
      {":x;f.bmp", -1, "f.bmp", 1, 0, 0, {}, true},  // no option: the 'x' is skipped
      {":;g.bmp", -1, "g.bmp"},
      {":l/3,100,0;walk.bmp", kModeLeftUp, "walk.bmp", 3, 100, 0, {}, true},
      {":c/2,<200,50>,2;x.bmp", kModeCopy, "x.bmp", 2, kPerCellSteps, 2, {200, 50}, true},
      {":a/4,0,3;y.bmp", kModeAlpha, "y.bmp", 4, kNeverStep, 3, {}, true},
      {":a/1,<7>,1;z.bmp", kModeAlpha, "z.bmp", 1, kPerCellSteps, 1, {7}, true},
      {":l/ 3 , 100 , 1;w.bmp", kModeLeftUp, "w.bmp", 3, 100, 1, {}, true},  // blanks before numbers
      {":l/2,<5;6>,0;v.bmp", kModeLeftUp, "v.bmp", 2, kPerCellSteps, 0, {5, 6}, true},  // any separator
      {":l junk/2,30,1 more;u.bmp", kModeLeftUp, "u.bmp", 2, 30, 1, {}, true},
      {":a/2,-5,0;t.bmp", kModeAlpha, "t.bmp", 2, -5, 0, {}, true},
      {":a;dir/x;y.bmp", kModeAlpha, "dir/x;y.bmp"},  // the name is everything after the first ';'
      {":a/99999999999,0,0;big.bmp", kModeAlpha, "big.bmp", INT32_MAX, 0, 0, {}, true},
  };
  for (const TagCase& c : cases) {
    ImageTag tag;
    ASSERT_EQ(ParseImageTag(c.tag, tag), ImageTagError::None) << c.tag;
    EXPECT_EQ(tag.hasOptions, c.tag[0] == ':') << c.tag;
    EXPECT_EQ(tag.modeGiven, c.mode >= 0) << c.tag;
    if (c.mode >= 0) {
      EXPECT_EQ(tag.mode, c.mode) << c.tag;
    }
    EXPECT_EQ(tag.fileName, c.fileName) << c.tag;
    EXPECT_EQ(tag.cellCount, c.cells) << c.tag;
    EXPECT_EQ(tag.stepInterval, c.interval) << c.tag;
    EXPECT_EQ(tag.loopMode, c.loopMode) << c.tag;
    EXPECT_EQ(tag.cellDurations, c.durations) << c.tag;
    EXPECT_EQ(tag.stepTimeSet, c.stepTimeSet) << c.tag;
    EXPECT_FALSE(tag.isText) << c.tag;
    EXPECT_FALSE(tag.hasMask) << c.tag;
  }
}

TEST(ImageTag, KeyColourKeyIndexAndMask) {
  ImageTag tag;
  ASSERT_EQ(ParseImageTag(":#ff0000;key.bmp", tag), ImageTagError::None);
  EXPECT_EQ(tag.mode, kModeKey);
  EXPECT_TRUE(tag.keyColourGiven);
  EXPECT_EQ(tag.keyRed, 255);
  EXPECT_EQ(tag.keyGreen, 0);
  EXPECT_EQ(tag.keyBlue, 0);
  EXPECT_EQ(tag.fileName, "key.bmp");

  ASSERT_EQ(ParseImageTag(":#12aB9f/2,10,0;k.bmp", tag), ImageTagError::None);
  EXPECT_EQ(tag.keyRed, 0x12);
  EXPECT_EQ(tag.keyGreen, 0xAB);
  EXPECT_EQ(tag.keyBlue, 0x9F);
  EXPECT_EQ(tag.cellCount, 2);

  ASSERT_EQ(ParseImageTag(":!17;index.bmp", tag), ImageTagError::None);
  EXPECT_EQ(tag.mode, kModeKey);
  EXPECT_TRUE(tag.keyIndexGiven);
  EXPECT_FALSE(tag.keyColourGiven);
  EXPECT_EQ(tag.keyIndex, 17);
  EXPECT_EQ(tag.fileName, "index.bmp");

  ASSERT_EQ(ParseImageTag(":mmask.bmp;pic.bmp", tag), ImageTagError::None);
  EXPECT_EQ(tag.mode, kModeCopy);
  EXPECT_TRUE(tag.hasMask);
  EXPECT_EQ(tag.maskName, "mask.bmp");
  EXPECT_EQ(tag.fileName, "pic.bmp");

  // The mask name ends at '/', which starts the cell part.
  ASSERT_EQ(ParseImageTag(":mm.bmp/2,10,0;p.bmp", tag), ImageTagError::None);
  EXPECT_EQ(tag.maskName, "m.bmp");
  EXPECT_EQ(tag.cellCount, 2);
  EXPECT_EQ(tag.fileName, "p.bmp");
}

TEST(ImageTag, TextPictures) {
  ImageTag tag;
  ASSERT_EQ(ParseImageTag(":s#ffffff#ff0000abcd", tag), ImageTagError::None);
  EXPECT_TRUE(tag.isText);
  EXPECT_EQ(tag.colours, (std::vector<uint32_t>{0xFFFFFF, 0xFF0000}));
  EXPECT_EQ(tag.text, "abcd");
  EXPECT_EQ(tag.textVariable, -1);

  ASSERT_EQ(ParseImageTag(":s#010203$12", tag), ImageTagError::None);
  EXPECT_EQ(tag.colours, std::vector<uint32_t>{0x010203});
  EXPECT_EQ(tag.textVariable, 12);

  // At most eleven colours; a twelfth '#' begins the text.
  std::string many = ":s";
  for (int i = 0; i < 12; ++i) many += "#000000";
  many += "x";  // the views of the result point into the tag, so it must outlive them
  ASSERT_EQ(ParseImageTag(many, tag), ImageTagError::None);
  EXPECT_EQ(tag.colours.size(), 11u);
  EXPECT_EQ(tag.text, "#000000x");

  // A ';' is part of the text; '$' without digits is text too.
  ASSERT_EQ(ParseImageTag(":s#000000a;b", tag), ImageTagError::None);
  EXPECT_EQ(tag.text, "a;b");
  ASSERT_EQ(ParseImageTag(":s#000000$x", tag), ImageTagError::None);
  EXPECT_EQ(tag.text, "$x");
  EXPECT_EQ(tag.textVariable, -1);
}

TEST(ImageTag, MalformedTags) {
  struct Case {
    std::string tag;
    ImageTagError error;
  };
  const std::vector<Case> cases = {
      {":", ImageTagError::Malformed},
      {":a", ImageTagError::Malformed},                   // no ';'
      {":a a.bmp", ImageTagError::Malformed},             // no ';'
      {":l/3,100,0", ImageTagError::Malformed},           // no ';' after the cell part
      {":l/3", ImageTagError::Malformed},                 // the tag ends before the first ','
      {":l/3,100", ImageTagError::Malformed},             // ... before the second
      {":l/3;100,0;w.bmp", ImageTagError::Malformed},     // the commas are searched past the ';'
      {":l/2,<1,2,0;w.bmp", ImageTagError::Malformed},    // the last duration not followed by '>'
      {":l/3,<1,2>,0;w.bmp", ImageTagError::Malformed},   // fewer durations than cells
      {":l/2,<1", ImageTagError::Malformed},              // the tag ends inside the list
      {":l/2,<1,", ImageTagError::Malformed},
      {":l/0,100,0;w.bmp", ImageTagError::Malformed},     // no cell
      {":l/x,100,0;w.bmp", ImageTagError::Malformed},
      {":#ff00;w.bmp", ImageTagError::Malformed},         // a key colour of four digits
      {":#ff00zz;w.bmp", ImageTagError::Malformed},
      {":#ff", ImageTagError::Malformed},
      {":mmask.bmp", ImageTagError::Malformed},           // the mask name runs to the end
      {":s", ImageTagError::NoTextColour},
      {":sabc", ImageTagError::NoTextColour},
      {":s#12345", ImageTagError::NoTextColour},          // a colour cut short
      {": s#gg0000text", ImageTagError::NoTextColour},
  };
  for (const Case& c : cases) {
    ImageTag tag;
    EXPECT_EQ(ParseImageTag(c.tag, tag), c.error) << c.tag;
  }
}

TEST(ImageTag, ReadsNothingBeyondTheTag) {
  // Every prefix of a long tag parses or fails without reading past its end
  // (the views below end where the buffer's meaningful bytes end; the
  // sanitizer build catches any read past them).
  const std::string whole = ":c/3,<200,50,7>,2;cg\\x.bmp";
  for (size_t n = 1; n <= whole.size(); ++n) {
    const std::vector<char> exact(whole.begin(), whole.begin() + long(n));
    ImageTag tag;
    const ImageTagError error = ParseImageTag(std::string_view(exact.data(), exact.size()), tag);
    if (n < 18) {
      EXPECT_NE(error, ImageTagError::None) << n;
    } else {
      EXPECT_EQ(error, ImageTagError::None) << n;
      EXPECT_EQ(tag.fileName.size(), n - 18) << n;
    }
  }
}

}  // namespace
