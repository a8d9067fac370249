// Profile (INI) files read with inih.
#include <gtest/gtest.h>

#include "platform/profile_file.h"
#include "tests/support/game_fixture.h"

namespace {

// Looks up entries of INI text by section and key. The table runs FindProfileString on text in
// memory; later tests read whole files through ReadProfileString and try an overlong line. Names
// and values are CP932 on the caller's side, even when the file is UTF-8. A failed lookup returns
// false and empties the value.
struct Lookup {
  const char* name;
  std::string text;  // CP932
  std::string section;
  std::string key;
  bool found;
  std::string expected;
};

class ProfileLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(ProfileLookup, FindsTheEntry) {
  const Lookup& c = GetParam();
  // Preset so that a failed lookup must clear it: rows with found false expect "", which an
  // untouched value would not match.
  std::string value = "unchanged";
  EXPECT_EQ(FindProfileString(c.text, c.section, c.key, value), c.found) << c.name;
  EXPECT_EQ(value, c.expected) << c.name;
}

// Section and key match without regard to ASCII case, a pair of quotes round a value is taken off,
// and of two equal keys the first wins. A key above the first section belongs to none, so asking
// for it under "a" fails.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileLookup,
    ::testing::Values(
        Lookup{"plain", "[sound]\nvolume=80\n", "sound", "volume", true, "80"},
        Lookup{"case", "[Sound]\nVolume=80\n", "SOUND", "volume", true, "80"},
        Lookup{"blanks", "[ sound ]\n  volume  =  80  \n", "sound", "volume", true, "80"},
        Lookup{"other section", "[a]\nk=1\n[b]\nk=2\n", "b", "k", true, "2"},
        Lookup{"first entry counts", "[a]\nk=1\nk=2\n", "a", "k", true, "1"},
        Lookup{"quotes removed", "[a]\nk=\"x y\"\n", "a", "k", true, "x y"},
        Lookup{"single quotes removed", "[a]\nk='x'\n", "a", "k", true, "x"},
        Lookup{"unbalanced quote kept", "[a]\nk=\"x\n", "a", "k", true, "\"x"},
        Lookup{"empty value", "[a]\nk=\n", "a", "k", true, ""},
        Lookup{"comment lines", "; c\n# c\n[a]\n;k=0\nk=1\n", "a", "k", true, "1"},
        Lookup{"indented line is an entry", "[a]\nj=0\n  k=1\n", "a", "k", true, "1"},
        Lookup{"CRLF", "[a]\r\nk=1\r\n", "a", "k", true, "1"},
        Lookup{"missing key", "[a]\nk=1\n", "a", "j", false, ""},
        Lookup{"missing section", "[a]\nk=1\n", "b", "k", false, ""},
        Lookup{"no section", "k=1\n", "a", "k", false, ""},
        Lookup{"two-byte names", Sjis("[設定]\n音量=大きい\n"), Sjis("設定"), Sjis("音量"), true, Sjis("大きい")},
        // "ア" (0x83 0x41) and 0x83 0x61 differ: trail bytes are not case-folded.
        Lookup{"trail byte not folded", Sjis("[ア]\nk=1\n"), "\x83\x61", "k", false, ""}));

TEST(ProfileFile, ReadsFilesOfEitherEncoding) {
  GameFolder game;
  game.write("utf8.ini", "[設定]\n名前=花子\n");
  game.write("sjis.ini", Sjis("[設定]\n名前=太郎\n"));
  std::string value;
  ASSERT_TRUE(ReadProfileString(game.path() + "utf8.ini", Sjis("設定"), Sjis("名前"), value));
  EXPECT_EQ(value, Sjis("花子"));
  ASSERT_TRUE(ReadProfileString(game.path() + "sjis.ini", Sjis("設定"), Sjis("名前"), value));
  EXPECT_EQ(value, Sjis("太郎"));
  EXPECT_FALSE(ReadProfileString(game.path() + "missing.ini", "a", "b", value));
  // The value still held 太郎 from the lookup before, so the missing file must have cleared it.
  EXPECT_EQ(value, "");
  EXPECT_FALSE(ReadProfileString("", "a", "b", value));
}

TEST(ProfileFile, LongLinesAreShortenedNotSplit) {
  // A line longer than the parser's buffer must not spill into a second entry.
  const std::string text = "[a]\nk=" + std::string(300, 'x') + "j=1\nm=2\n";
  std::string value;
  ASSERT_TRUE(FindProfileString(text, "a", "k", value));
  // How much of the line is kept is left open here: whatever remains must be only x.
  EXPECT_EQ(value, std::string(value.size(), 'x'));
  EXPECT_GT(value.size(), 150u);
  EXPECT_FALSE(FindProfileString(text, "a", "j", value));
  // Cutting the long line must not cost the next one, so m is still found.
  EXPECT_TRUE(FindProfileString(text, "a", "m", value));
  EXPECT_EQ(value, "2");
}

}  // namespace
