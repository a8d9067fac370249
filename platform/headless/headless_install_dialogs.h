#pragma once
// The installer's dialogs in headless runs, answered from the input file:
// buttons are "menu ID" events with the controls' identifiers, "close" closes
// the dialog that is open, "key 0".."key 9" picks an option, "menu 1008" sets
// the folder field and "menu 1009" answers the folder browser with the next
// "text" event, and boxes take "answer" events (see docs/headless.md).
#include <cstdio>

#include "installer/installer_dialogs.h"
#include "platform/headless/headless_platform.h"
#include "platform/message_queue.h"

struct HeadlessInstallerUi {
  HeadlessPlatform* platform = nullptr;
  MessageQueue queue;
  bool idle = false;       // the idle limit ended a dialog
  std::FILE* log = stderr; // "dialog:" lines saying what opened and what was pressed
  // The progress dialog of the file being copied: open, how far, cancelled by a close.
  bool progressOpen = false;
  int progressPercent = 0;
  bool progressCancelled = false;
};

InstallerDialogs MakeHeadlessInstallerDialogs(HeadlessInstallerUi& ui);
