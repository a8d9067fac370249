// The settings reader of "install.txt" and the file lists: lookups, the
// reader's faults, and the four settings with their own messages.
#include <gtest/gtest.h>

#include "installer/file_list.h"
#include "installer/install_settings.h"
#include "installer_fixture.h"

namespace {

// Checks the installer's text parsers with tables of small inputs, from single settings through
// whole file lists to the decoding of raw bytes. Failures are compared by their exact message:
// ErrorOf runs a call and turns a FatalInstallerError into its text, or gives "(no error)" when
// nothing was thrown, so a missing error shows up as an ordinary mismatch. Exceptions of other
// types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const FatalInstallerError& e) {
    return e.message;
  }
  return "(no error)";
}

TEST(FindSetting, FindsValuesAcrossBlanksCommentsAndLines) {
  struct Case {
    const char* text;
    const char* key;
    const char* value; // nullptr: not found
  } cases[] = {
      {"caption \"A Game\"", "caption", "A Game"},
      {"caption\n\n  \"next line\"", "caption", "next line"},
      {"; caption \"commented\"\ncaption ; note\n \"real\"", "caption", "real"},
      {"maker \"M\", caption \"C\"", "caption", "C"},
      {"Caption \"upper\"", "caption", nullptr},
      {"captions \"longer word\"", "caption", nullptr},
      {"", "caption", nullptr},
      // A key that stands as a word inside an earlier value is found there first.
      {"caption \"a title \"x\" \" title \"T\"", "title", "x"},
      {"title \"ゲーム\"", "title", "ゲーム"},
  };
  // Keys match in their exact case and as whole words, so "Caption" and "captions" do not count as
  // "caption". Blanks, line ends and ";" comments may stand between a key and its value.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::string> found = FindSetting(c.text, c.key);
    if (c.value) {
      // The assertion ends the test here, before an empty optional would be dereferenced.
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(*found, c.value);
    } else {
      EXPECT_FALSE(found.has_value());
    }
  }
}

TEST(FindSetting, ReportsValuesThatAreNotOneLineStrings) {
  const std::string notString = "文字列が来るべきところに文字列が来ませんでした。";
  const std::string broken = "文字列が２行に渡るか途中で終わっています。";
  struct Case {
    const char* text;
    // A reference suffices because both message strings are declared before the table and outlive
    // it.
    const std::string& message;
  } cases[] = {
      {"caption Name", notString},
      {"caption", notString},
      {"caption ; only a comment", notString},
      {"caption \"two\nlines\"", broken},
      {"caption \"never ends", broken},
      // A key inside an earlier value must be followed by a string there.
      {"caption \"the title is\" title \"T\"", notString},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Only the last case contains "title is" and looks up "title". The word is met first inside
    // the caption's value, where "is" follows instead of a quote, so the lookup fails although a
    // proper title comes later.
    const char* key = std::string(c.text).find("title is") != std::string::npos ? "title" : "caption";
    EXPECT_EQ(ErrorOf([&] { FindSetting(c.text, key); }), c.message);
  }
}

TEST(ReadSettingsScript, ReadsTheFourSettingsAndNamesWhatIsMissing) {
  struct Case {
    const char* text; // nullptr: no install.txt
    const char* message;
  } cases[] = {
      {nullptr, "install.txtが開けませんでした。"},
      {"maker \"M\" title \"T\" bland \"B\"", "caption文が見つかりません。"},
      {"caption \"C\" title \"T\" bland \"B\"", "maker文が見つかりません。"},
      {"caption \"C\" maker \"M\" title \"T\"", "title文もしくはbland文が見つかりません。"},
      {"caption \"C\" maker \"M\" bland \"B\"", "title文もしくはbland文が見つかりません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A new sandbox for each case keeps the previous install.txt from being read; in the nullptr
    // case the disc folder exists but holds no such file.
    InstallerSandbox box;
    if (c.text) box.write("disc/install.txt", c.text);
    Installer installer;
    installer.paths.workingFolder = box.disc;
    EXPECT_EQ(ErrorOf([&] { ReadSettingsScript(installer); }), c.message);
  }
}

// The six bytes are three two-byte characters, and the expected caption is the same word in UTF-8.
// The registry paths come from the other settings: bland "B" gives the parent key, and title "T"
// is appended for the game's own key.
TEST(ReadSettingsScript, TakesShiftJisAndBuildsTheKeyPaths) {
  InstallerSandbox box;
  // "caption "ゲーム"" in CP932, as Windows editors write it.
  box.write("disc/install.txt",
            "caption \"\x83\x51\x81\x5B\x83\x80\"\nmaker \"M\"\ntitle \"T\"\nbland \"B\"\n");
  Installer installer;
  installer.paths.workingFolder = box.disc;
  ReadSettingsScript(installer);
  EXPECT_EQ(installer.settings.caption, "ゲーム");
  EXPECT_EQ(installer.parentKey, "software\\B");
  EXPECT_EQ(installer.gameKey, "software\\B\\T");
}

TEST(ParseFileList, ReadsTheFirstEntryCopiesAndDiscChanges) {
  // The input varies the blanks around commas and arrows, which carry no meaning. Backslashes come
  // out as "/" and a closing slash is dropped, so "voice/" becomes "voice". The number after the
  // last entry ends the list without an error.
  const FileList list = ParseFileList("; the first option\n"
                                      "\"Full install\" , 12 ,\"bin\\game\"\n"
                                      "\"\" -> \"\"\n"
                                      "\"data\\voice\"->\"voice/\"\n"
                                      "change \"Disc 2\", \"disc2\\check.txt\"\n"
                                      "\"movies\" -> \"movies\"\n"
                                      "1234 ignored after the end\n");
  EXPECT_EQ(list.optionName, "Full install");
  EXPECT_EQ(list.sizeMb, 12);
  EXPECT_EQ(list.program, "bin/game");
  // Three copies and one disc change share a single list, so the change keeps its place: "movies"
  // comes after it. The size is asserted first because the lines below index the list.
  ASSERT_EQ(list.entries.size(), 4u);
  EXPECT_EQ(list.entries[0].from, "");
  EXPECT_EQ(list.entries[0].to, "");
  EXPECT_EQ(list.entries[1].from, "data/voice");
  EXPECT_EQ(list.entries[1].to, "voice");
  EXPECT_TRUE(list.entries[2].discChange);
  EXPECT_EQ(list.entries[2].discName, "Disc 2");
  EXPECT_EQ(list.entries[2].checkFile, "disc2/check.txt");
  EXPECT_EQ(list.entries[3].from, "movies");
}

TEST(ParseFileList, RejectsMalformedLists) {
  const std::string listError = "ファイルリストにエラーがあります。";
  struct Case {
    const char* text;
    std::string message;
  } cases[] = {
      {"\"A\" 3, \"game\"", "コンマが来るべきところにコンマがありません"},
      {"\"A\", 3 \"game\"", "コンマが来るべきところにコンマがありません"},
      {"\"A\", 3, \"game\" \"src\" \"dst\"", "->が来るべきところに->がありません"},
      {"\"A\", 3, \"game\" \"src\" -> dst", "文字列が来るべきところに文字列が来ませんでした。"},
      {"\"A\", 3, \"game\" copy \"x\", \"y\"", listError},
      {"\"A\", 3, \"game\" change \"Disc 2\" \"check\"", "コンマが来るべきところにコンマがありません"},
      {"\"A\", 3, \"game\" change \"Disc 2\", \"check\"", listError},
      {"\"A\", 3, \"game\" change \"D\", \"c\" change \"E\", \"d\" \"x\" -> \"y\"", listError},
      {"\"A\", three, \"game\"", listError},
      {"\"A\", 3, \"\"", listError},
      {"A, 3, \"game\"", "文字列が来るべきところに文字列が来ませんでした。"},
      // Paths that would leave the distribution or the install folder.
      {"\"A\", 3, \"game\" \"..\\..\\etc\" -> \"\"", listError},
      {"\"A\", 3, \"game\" \"data\" -> \"../outside\"", listError},
      {"\"A\", 3, \"game\" \"data\" -> \"/etc\"", listError},
      {"\"A\", 3, \"../game\"", listError},
  };
  // A disc change has to be followed directly by a copy: one at the end of the list fails, and so
  // do two in a row even with a copy after them. Paths that climb with ".." or start at the root
  // are refused for source, destination and program alike.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ErrorOf([&] { ParseFileList(c.text); }), c.message);
  }
}

} // namespace

namespace {

TEST(SettingsBytes, KeepWholeCharactersOfEitherEncoding) {
  struct Case {
    std::string bytes;
    size_t maxBytes;
    std::string text;
  } cases[] = {
      {"abc", 10, "abc"},
      {"\xEF\xBB\xBF"
       "caption",
       4, "capt"},
      {"ゲーム", 5, "ゲ"}, // UTF-8: three bytes a character
      {"ゲーム", 7, "ゲー"},
      {"ゲーム", 9, "ゲーム"},
      {"\x83\x51\x81\x5B\x83\x80", 3, "ゲ"}, // CP932: two bytes a character
      {"\x83\x51\x81\x5B\x83\x80", 6, "ゲーム"},
  };
  // The limit counts input bytes and a character cut by it is dropped whole: 5 bytes of UTF-8 hold
  // one three-byte character, and the 2 left over vanish. A leading byte order mark is not
  // counted, since a limit of 4 still yields "capt" rather than "c".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SettingsBytesAsUtf8(c.bytes, c.maxBytes), c.text);
  }
}

} // namespace
