// The registry file: REGEDIT4 text standing for the current user's root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/registry_file.h"
#include "tests/support/game_fixture.h"

namespace {

// Checks lookups at two levels. The table hands FindRegistryValue a text, a key and a value name,
// then compares both the result and the output string. The fixture's tests put bytes at the real
// path and call ReadRegistryValue, which also has to locate the file and cope with either UTF-8 or
// CP932 contents. Literals here are UTF-8 and go through Sjis where CP932 is expected; plain ASCII
// keys are passed as they are.
struct Lookup {
  const char* name;
  std::string text;  // CP932 file text
  std::string key;
  std::string value;
  bool found;
  std::string expected;
};

// Converts header and body together, so rows can be written in UTF-8 while the lookup gets CP932
// bytes.
std::string Reg(const std::string& utf8Body) { return Sjis("REGEDIT4\n\n" + utf8Body); }

class RegistryLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(RegistryLookup, FindsTheValue) {
  const Lookup& c = GetParam();
  // The starting text shows that a miss clears the output: rows that find nothing expect "", not
  // "unchanged".
  std::string value = "unchanged";
  EXPECT_EQ(FindRegistryValue(c.text, c.key, c.value, value), c.found) << c.name;
  EXPECT_EQ(value, c.expected) << c.name;
}

// The section line names the root, while the rows ask for the key without it.
const std::string kGame = "[HKEY_CURRENT_USER\\Software\\Maker\\Game]\n";

// Found and empty are separate results: hex:01,02 is found but gives "", as it is no text. hex(2)
// bytes 61,62,63,00 give "abc" without the closing zero, and dword 1a gives 26. Lines apply in
// order, so a later value or deletion overrides an earlier one. Deleting a key takes its subkeys,
// but only at a whole path part: Software\Mak leaves Software\Maker alone. In the last row "ア" is
// 0x83 0x41; folding its second byte as the letter A would give 0x61 and wrongly match.
INSTANTIATE_TEST_SUITE_P(
    Table, RegistryLookup,
    ::testing::Values(
        Lookup{"plain", Reg(kGame + "\"exepath\"=\"/games/a\"\n"), "software\\maker\\game", "exepath", true, "/games/a"},
        Lookup{"case of key and name", Reg(kGame + "\"ExePath\"=\"x\"\n"), "SOFTWARE\\MAKER\\GAME", "EXEPATH", true, "x"},
        Lookup{"escapes", Reg(kGame + "\"p\"=\"C:\\\\Games\\\\\\\"q\\\"\"\n"), "software\\maker\\game", "p", true,
               "C:\\Games\\\"q\""},
        Lookup{"default value", Reg(kGame + "@=\"main\"\n\"x\"=\"y\"\n"), "software\\maker\\game", "", true, "main"},
        Lookup{"dword in decimal", Reg(kGame + "\"n\"=dword:0000001a\n"), "software\\maker\\game", "n", true, "26"},
        Lookup{"dword unsigned", Reg(kGame + "\"n\"=dword:ffffffff\n"), "software\\maker\\game", "n", true,
               "4294967295"},
        Lookup{"expandable text", Reg(kGame + "\"e\"=hex(2):61,62,63,00\n"), "software\\maker\\game", "e", true,
               "abc"},
        Lookup{"continued hex", Reg(kGame + "\"e\"=hex(2):61,62,\\\n  63,00\n"), "software\\maker\\game", "e", true,
               "abc"},
        Lookup{"binary is no text", Reg(kGame + "\"b\"=hex:01,02\n"), "software\\maker\\game", "b", true, ""},
        Lookup{"missing value", Reg(kGame + "\"a\"=\"1\"\n"), "software\\maker\\game", "b", false, ""},
        Lookup{"missing key", Reg(kGame + "\"a\"=\"1\"\n"), "software\\maker\\other", "a", false, ""},
        Lookup{"subkey is another key", Reg(kGame + "\"a\"=\"1\"\n"), "software\\maker", "a", false, ""},
        Lookup{"key without root", Reg("[Software\\Maker\\Game]\n\"a\"=\"1\"\n"), "software\\maker\\game", "a", true,
               "1"},
        Lookup{"short root", Reg("[HKCU\\Software\\Maker\\Game]\n\"a\"=\"1\"\n"), "software\\maker\\game", "a", true,
               "1"},
        Lookup{"other root ignored", Reg("[HKEY_LOCAL_MACHINE\\Software\\Maker\\Game]\n\"a\"=\"1\"\n"),
               "software\\maker\\game", "a", false, ""},
        Lookup{"trailing separator", Reg("[HKEY_CURRENT_USER\\Software\\Maker\\Game\\]\n\"a\"=\"1\"\n"),
               "software\\maker\\game\\", "a", true, "1"},
        Lookup{"later line wins", Reg(kGame + "\"a\"=\"1\"\n" + kGame + "\"a\"=\"2\"\n"), "software\\maker\\game", "a",
               true, "2"},
        Lookup{"deleted value", Reg(kGame + "\"a\"=\"1\"\n\"a\"=-\n"), "software\\maker\\game", "a", false, ""},
        Lookup{"deleted parent key",
               Reg(kGame + "\"a\"=\"1\"\n[-HKEY_CURRENT_USER\\Software\\Maker]\n"), "software\\maker\\game", "a",
               false, ""},
        Lookup{"deleted sibling key", Reg(kGame + "\"a\"=\"1\"\n[-HKEY_CURRENT_USER\\Software\\Mak]\n"),
               "software\\maker\\game", "a", true, "1"},
        Lookup{"comments and CRLF", Reg(";note\r\n" + kGame + "; \"a\"=\"0\"\r\n\"a\"=\"1\"\r\n"),
               "software\\maker\\game", "a", true, "1"},
        Lookup{"blanks around =", Reg(kGame + "\"a\" = \"1\"\n"), "software\\maker\\game", "a", true, "1"},
        // "ソ" is 0x83 0x5C: its second byte is no separator, and its letters are not folded.
        Lookup{"two-byte key", Reg("[HKEY_CURRENT_USER\\Software\\ソフト\\ゲーム]\n\"名前\"=\"値\"\n"),
               Sjis("software\\ソフト\\ゲーム"), Sjis("名前"), true, Sjis("値")},
        Lookup{"trail byte not folded", Reg("[HKEY_CURRENT_USER\\Software\\ア]\n\"a\"=\"1\"\n"),
               Sjis("software\\") + "\x83\x61", "a", false, ""}));

class RegistryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    IsolateTestProcess();
    // std::ofstream creates a file but not its folders, so the parent must exist before Write.
    std::filesystem::create_directories(std::filesystem::path(RegistryFilePath()).parent_path());
  }
  // Keeps one test's file from reaching the next. Removing a file that is already gone is no
  // error, which the missing file test relies on.
  void TearDown() override { std::filesystem::remove(RegistryFilePath()); }
  // Binary mode keeps the bytes exact, and the temporary stream closes at the end of the
  // statement, so the data is in the file before a read.
  void Write(const std::string& bytes) { std::ofstream(RegistryFilePath(), std::ios::binary) << bytes; }
};

TEST_F(RegistryFile, LivesInTheConfigFolder) {
  EXPECT_EQ(RegistryFilePath(), std::string(std::getenv("XDG_CONFIG_HOME")) + "/orvn/registry.reg");
}

TEST_F(RegistryFile, Utf8FileIsReadAsCp932) {
  // The file stays in UTF-8 while the key, name and expected value are CP932, so the match works
  // only if the contents are converted on reading.
  Write("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\作者]\n\"題\"=\"日本語の値\"\n");
  std::string value;
  ASSERT_TRUE(ReadRegistryValue(Sjis("Software\\作者"), Sjis("題"), value));
  EXPECT_EQ(value, Sjis("日本語の値"));
}

TEST_F(RegistryFile, Cp932FileIsReadAsItIs) {
  // The value begins with "ソ", whose second byte 0x5C equals a backslash. It must not be taken for
  // an escape inside the quotes.
  Write(Sjis("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\作者]\n\"題\"=\"ソフト\"\n"));
  std::string value;
  ASSERT_TRUE(ReadRegistryValue(Sjis("Software\\作者"), Sjis("題"), value));
  EXPECT_EQ(value, Sjis("ソフト"));
}

TEST_F(RegistryFile, MissingFileGivesNothing) {
  std::filesystem::remove(RegistryFilePath());
  std::string value = "x";
  EXPECT_FALSE(ReadRegistryValue("software\\a", "b", value));
  // A missing file clears the output as well, so a caller can't keep a default in that string
  // across the call.
  EXPECT_EQ(value, "");
}

}  // namespace
