#pragma once
// Each test process keeps to folders of its own: a scratch folder (under
// $TMPDIR, else /tmp) that holds its runtime folder, its configuration and
// data folders and every game folder and temporary file the helpers make,
// removed when the process ends. The user's display, runtime folder and
// settings are never touched, whatever the machine has.
#include <gtest/gtest.h>

#include <string>

// Makes the folders and points XDG_RUNTIME_DIR, XDG_CONFIG_HOME and
// XDG_DATA_HOME at them; unsets the display and the SDL driver choices, so
// that a test that needs a display starts its own. Every test program's main
// calls it first; later calls do nothing.
void IsolateTestProcess();

// The process's scratch folder, with a trailing '/'.
const std::string& TestScratchFolder();

// CI sets ORVN_REQUIRE_TEST_TOOLS=1: there a test whose program or data is
// not installed fails instead of being skipped, so that a missing install
// step cannot pass unseen.
bool TestToolsRequired();
#define ORVN_SKIP_WITHOUT(what)                                                                              \
  do {                                                                                                       \
    if (TestToolsRequired())                                                                                 \
      FAIL() << what << " (every test tool is required here)";                                               \
    else                                                                                                     \
      GTEST_SKIP() << what;                                                                                  \
  } while (0)
