// The command table: every name has exactly one class.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/commands.h"

namespace {

// Checks the command registry from two sides: walking its specs proves rules for the whole table,
// and looking up fixed lists of words proves what is found and what is not. Names fills a fresh
// registry for each test, so the tests share no state and can run in any order. No engine is
// created and no command handler runs; only names, classes and lookup are examined.
CommandRegistry Names() {
  CommandRegistry registry;
  RegisterCommandNames(registry);
  return registry;
}

TEST(CommandTable, EveryNameIsRegisteredOnceWithOneClass) {
  const CommandRegistry registry = Names();
  std::set<std::string> seen;
  // insert reports false in second for a name already in the set, so the failure message names the
  // repeated entry and the walk goes on.
  for (const CommandSpec& spec : registry.specs)
    EXPECT_TRUE(seen.insert(std::string(spec.name)).second) << "registered twice: " << spec.name;
  // The loop below starts from the specs and would not notice an index entry that belongs to none
  // of them; comparing the sizes does.
  EXPECT_EQ(registry.index.size(), registry.specs.size());
  for (const CommandSpec& spec : registry.specs) {
    const CommandSpec* found = FindCommand(registry, spec.name);
    ASSERT_NE(found, nullptr) << spec.name;
    // Addresses are compared, not names: if two specs shared a name, the lookup could return only
    // one of them and the other would fail here.
    EXPECT_EQ(found, &spec) << spec.name;
  }
}

// Adding, removing or reclassifying a command means changing the matching total. Two commands that
// trade classes leave the totals as they are; only the sample list below can notice that.
TEST(CommandTable, ClassSizes) {
  const CommandRegistry registry = Names();
  int common = 0, defineOnly = 0, runOnly = 0;
  for (const CommandSpec& spec : registry.specs) {
    if (spec.cls == CommandClass::Common) ++common;
    if (spec.cls == CommandClass::DefineOnly) ++defineOnly;
    if (spec.cls == CommandClass::RunOnly) ++runOnly;
  }
  // The engine's own extension adds shadedistance (common), defsub, loadgosub and savedir
  // (define-only), getparam, bgmvol, rubyon and rubyoff (run-only).
  EXPECT_EQ(common, 65 + 1);
  EXPECT_EQ(defineOnly, 65 + 3);
  EXPECT_EQ(runOnly, 138 + 4);
}

TEST(CommandTable, NamesAreLowerCaseTokens) {
  // The temporary registry lives until the loop ends, because the loop's reference binds directly
  // to its specs member.
  for (const CommandSpec& spec : Names().specs) {
    // Must come before the read of the first character; an empty name ends the test here.
    ASSERT_FALSE(spec.name.empty());
    // Digits are barred only in front: mov10 passes, 10mov would not.
    EXPECT_FALSE(spec.name[0] >= '0' && spec.name[0] <= '9') << spec.name;
    for (char c : spec.name)
      EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << spec.name;
  }
}

TEST(CommandTable, SampleNamesHaveTheirClass) {
  struct Case {
    const char* name;
    CommandClass cls;
  };
  const Case cases[] = {
      // engine core
      {"mov", CommandClass::Common},
      {"mov10", CommandClass::Common},
      {"goto", CommandClass::Common},
      {"definereset", CommandClass::Common},
      {"end", CommandClass::Common},
      {"reset", CommandClass::RunOnly},
      {"game", CommandClass::DefineOnly},
      {"numalias", CommandClass::DefineOnly},
      {"chkdbg", CommandClass::DefineOnly},
      {"kidokumode", CommandClass::Common},
      // pictures
      {"bg", CommandClass::RunOnly},
      {"print", CommandClass::RunOnly},
      {"windoweffect", CommandClass::Common},
      {"effect", CommandClass::DefineOnly},
      {"lsp", CommandClass::RunOnly},
      {"spwait", CommandClass::RunOnly},
      {"flushout", CommandClass::RunOnly},
      {"bw2a2", CommandClass::Common},
      // text and interaction
      {"setwindow2", CommandClass::RunOnly},
      {"br", CommandClass::RunOnly},
      {"linkcolor", CommandClass::DefineOnly},
      {"shadedistance", CommandClass::Common},
      {"lookbackflush", CommandClass::RunOnly},
      {"selgosub", CommandClass::RunOnly},
      {"cselbtn", CommandClass::RunOnly},
      {"exbtn_d", CommandClass::RunOnly},
      {"btntimer", CommandClass::RunOnly},
      {"btnnowindowerase", CommandClass::DefineOnly},
      {"lr_trap2", CommandClass::RunOnly},
      {"mousecursor", CommandClass::Common},
      {"automode", CommandClass::DefineOnly},
      {"inputnum", CommandClass::RunOnly},
      // persistence
      {"savegame", CommandClass::RunOnly},
      {"savetime", CommandClass::Common},
      {"savenumber", CommandClass::DefineOnly},
      {"globalon", CommandClass::DefineOnly},
      // menus
      {"menu_dwavvol", CommandClass::RunOnly},
      {"systemcall", CommandClass::RunOnly},
      {"rmenu", CommandClass::DefineOnly},
      {"killmenu", CommandClass::DefineOnly},
      // sound and video
      {"stop", CommandClass::RunOnly},
      {"bgmonce", CommandClass::RunOnly},
      {"dwaveplayloop", CommandClass::RunOnly},
      {"voltest", CommandClass::RunOnly},
      {"getcdvol", CommandClass::Common},
      {"defmp3vol", CommandClass::DefineOnly},
      {"mpegplay", CommandClass::RunOnly},
      {"ie", CommandClass::RunOnly},
  };
  // Kept in a variable because the spec pointers found below point into it.
  const CommandRegistry registry = Names();
  for (const Case& c : cases) {
    const CommandSpec* spec = FindCommand(registry, c.name);
    // Ends the test at the first missing name, since the next check dereferences the pointer.
    ASSERT_NE(spec, nullptr) << c.name;
    EXPECT_EQ(spec->cls, c.cls) << c.name;
  }
}

TEST(CommandTable, KeywordsAndTextCommandsAreNotCommands) {
  // Sub-keywords of commands, menu keywords and voice shortcuts are no command names.
  const CommandRegistry registry = Names();
  // Lookup has to match whole names: save and lookback must not be found although savegame and
  // lookbackflush are commands.
  for (const char* word : {"to",   "step",      "fchk",    "lchk",     "off",       "resume",      "leftup",
                           "copy", "alpha",     "clear",   "lookback", "lookback2", "windowerase", "save",
                           "load", "savedlg",   "loaddlg", "resetdlg", "font",      "dv",          "v",
                           "w",    "customsel", "start",   "define"})
    EXPECT_EQ(FindCommand(registry, word), nullptr) << word;
}

}  // namespace
