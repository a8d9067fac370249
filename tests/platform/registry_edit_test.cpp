// Edits of the registry file: values set, replaced and removed, empty keys
// dropped, and everything else in the file kept as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry_file.h"
#include "tests/support/test_process.h"

namespace {

// The first two tests edit this text. The same key path stands under two roots, so an edit that
// strays from HKEY_CURRENT_USER into HKEY_LOCAL_MACHINE shows up. The blob runs over two lines,
// and Sub makes Game a key that has a subkey.
const char kFile[] = "REGEDIT4\n"
                     "\n"
                     "; a comment that stays\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\Brand\\Game]\n"
                     "\"exepath\"=\"machine\"\n"
                     "\n"
                     "[HKEY_CURRENT_USER\\Software\\Brand\\Game]\n"
                     "\"Other\"=dword:00000010\n"
                     "\"exepath\"=\"old\"\n"
                     "\"blob\"=hex:01,02,\\\n"
                     "  03,04\n"
                     "\n"
                     "[HKEY_CURRENT_USER\\Software\\Brand\\Game\\Sub]\n"
                     "\"x\"=\"y\"\n";

// Turns a failed lookup into "(none)", so that a missing value can be told from one that is there
// but empty.
std::string Value(const std::string& text, const char* key, const char* name) {
  std::string value;
  return FindRegistryValue(text, key, name, value) ? value : "(none)";
}

TEST(RegistryEdit, SetsReplacesAndRemovesValuesKeepingTheRest) {
  // Key and name are spelled in another case than in the file, so the match has to ignore case.
  // The quotes and the backslash in the new data must survive being written and read back.
  std::string text = WithRegistryValue(kFile, "software\\brand\\game", "EXEPATH", "/games/a \"b\"\\c");
  EXPECT_EQ(Value(text, "Software\\Brand\\Game", "exepath"), "/games/a \"b\"\\c");
  // The dword is written in hexadecimal: 00000010 reads back as decimal 16.
  EXPECT_EQ(Value(text, "Software\\Brand\\Game", "Other"), "16");
  EXPECT_EQ(text.find("\"exepath\"=\"old\""), std::string::npos) << "replaced, not shadowed";
  EXPECT_NE(
      text.find(
          "; a comment that stays\n[HKEY_LOCAL_MACHINE\\Software\\Brand\\Game]\n\"exepath\"=\"machine\""),
      std::string::npos);
  // A value of a new key goes into a new section.
  text = WithRegistryValue(text, "software\\New", "", "default");
  EXPECT_EQ(Value(text, "software\\new", ""), "default");
  // Removing a value with continuation lines removes all of them.
  text = WithoutRegistryValue(text, "Software\\Brand\\Game", "blob");
  EXPECT_EQ(text.find("03,04"), std::string::npos);
  EXPECT_EQ(Value(text, "Software\\Brand\\Game", "blob"), "(none)");
  EXPECT_EQ(Value(text, "Software\\Brand\\Game\\Sub", "x"), "y");
}

TEST(RegistryEdit, RemovesOnlyKeysWithoutValuesAndSubkeys) {
  // Starts as true so that the false expected below can only come from the call.
  bool removed = true;
  std::string text = WithoutEmptyRegistryKey(kFile, "software\\brand\\game\\sub", removed);
  EXPECT_FALSE(removed) << "it still has a value";
  text = WithoutRegistryValue(text, "software\\brand\\game\\sub", "x");
  text = WithoutEmptyRegistryKey(text, "software\\brand\\game\\sub", removed);
  EXPECT_TRUE(removed);
  EXPECT_EQ(text.find("Game\\Sub]"), std::string::npos);
  // Brand has no section of its own in the text; it exists only as part of the path of Game, and
  // that is enough to keep it.
  text = WithoutEmptyRegistryKey(text, "software\\brand", removed);
  EXPECT_FALSE(removed) << "its subkey Game is there";
  // Sub is already gone, so once these three values are out nothing holds Game any more.
  for (const char* name : {"Other", "exepath", "blob"})
    text = WithoutRegistryValue(text, "software\\brand\\game", name);
  text = WithoutEmptyRegistryKey(text, "software\\brand\\game", removed);
  EXPECT_TRUE(removed);
  // The blank line before the removed section goes with it, while the machine section of the same
  // path keeps its value.
  EXPECT_EQ(text, "REGEDIT4\n\n; a comment that stays\n[HKEY_LOCAL_MACHINE\\Software\\Brand\\Game]\n"
                  "\"exepath\"=\"machine\"\n");
}

TEST(RegistryEdit, WritesTheFileInUtf8AndAFailedWriteLeavesIt) {
  // mkdtemp writes the chosen name over the six X's, so it needs a writable string.
  std::string pattern = TestScratchFolder() + "registry-XXXXXX";
  const std::string config = mkdtemp(pattern.data());
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ASSERT_TRUE(
      WriteRegistryValues("software\\メーカー\\ゲーム", {{"exepath", "/ゲーム/orvn"}, {"instopt", "1"}}));
  std::string value;
  ASSERT_TRUE(ReadRegistryValueUtf8("software\\メーカー\\ゲーム", "exepath", value));
  EXPECT_EQ(value, "/ゲーム/orvn");
  // Opens the file anew on each call, so the comparisons see what is on disk at that moment.
  const auto read = [&] {
    std::ifstream in(RegistryFilePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string before = read();
  EXPECT_EQ(before,
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\software\\メーカー\\ゲーム]\n\"exepath\"=\"/ゲーム/orvn\"\n"
            "\"instopt\"=\"1\"\n");
  AtomicWriteOptions failing;
  failing.faults.failWriteCall = 1;
  EXPECT_FALSE(WriteRegistryValue("software\\x", "a", "b", failing));
  EXPECT_FALSE(DeleteRegistryValue("software\\メーカー\\ゲーム", "exepath", failing));
  EXPECT_EQ(read(), before);
  // Deleting a value that does not exist counts as success; only the failed write above gives
  // false.
  EXPECT_TRUE(DeleteRegistryValue("software\\メーカー\\ゲーム", "missing"));
  std::filesystem::remove_all(config);
}

} // namespace
