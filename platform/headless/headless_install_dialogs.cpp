// Headless installer dialogs: each waits for the player as the engine's
// dialogs do, on the virtual clock, and takes its answers from the input file.
// A button that is disabled ignores its event, as a real one cannot be pressed.
#include "platform/headless/headless_install_dialogs.h"

#include "platform/encoding.h"

namespace {

// Length of one sleep between looks at the queue. On the virtual clock these sleeps are what bring
// the next timed event or the idle limit nearer, so a waiting dialog needs them to end.
constexpr uint32_t kPollMs = 10;

void Log(HeadlessInstallerUi& ui, const std::string& line) {
  if (!ui.log) return;
  std::fprintf(ui.log, "dialog: %s\n", EscapeControl(line).c_str());
  std::fflush(ui.log);
}

// Waits for the next message a dialog reacts to: a command, a close, a typed
// character, or the end by the idle limit (reported as a close).
Message NextDialogMessage(HeadlessInstallerUi& ui) {
  for (;;) {
    Message m;
    while (ui.queue.take(m)) {
      if (m.id == MsgId::IdleQuit) {
        ui.idle = true;
        return Message{MsgId::Close, 0, 0, 0};
      }
      if (m.id == MsgId::Command || m.id == MsgId::Close || m.id == MsgId::Char) return m;
    }
    // The platform reports the idle limit only once, so the flag closes each later dialog as soon
    // as its queue is empty. Without it, a second dialog would wait forever.
    if (ui.idle) return Message{MsgId::Close, 0, 0, 0};
    ui.platform->sleep(kPollMs);
    ui.platform->pollEvents(ui.queue);
  }
}

// An empty text and no text at all both return "", so callers must look at found.
std::string TakeText(HeadlessInstallerUi& ui, bool& found) {
  std::string cp932;
  found = ui.platform->takeTextAnswer(cp932);
  return Cp932ToUtf8(cp932);
}

} // namespace

InstallerDialogs MakeHeadlessInstallerDialogs(HeadlessInstallerUi& ui) {
  InstallerDialogs d;
  d.ask = [&ui](std::string_view caption, std::string_view text, QuestionKind kind) {
    const BoxButtons buttons = kind == QuestionKind::Ok ? BoxButtons::Ok : BoxButtons::YesNo;
    const BoxAnswer answer =
        ui.platform->messageBox(Utf8ToCp932(caption), Utf8ToCp932(text), buttons, BoxIcon::Question);
    switch (kind) {
    case QuestionKind::Ok: return QuestionAnswer::Ok;
    // OkCancel was shown as a Yes/No box, so an "answer no" comes back here as Cancel.
    case QuestionKind::OkCancel: return answer == BoxAnswer::No ? QuestionAnswer::Cancel : QuestionAnswer::Ok;
    case QuestionKind::YesNo: return answer == BoxAnswer::No ? QuestionAnswer::No : QuestionAnswer::Yes;
    }
    return QuestionAnswer::Ok;
  };
  d.mainDialog = [&ui](const MainDialogView& view) {
    Log(ui, "main " + view.caption + (view.installEnabled ? " install" : "") +
                (view.playEnabled ? " play" : "") + (view.uninstallEnabled ? " uninstall" : ""));
    // Lets 'wait' events fire and starts the idle time. The loop is left by break, never by
    // return, so that playerWaitEnds is always reached.
    ui.platform->playerWaitBegins();
    MainDialogAction action = MainDialogAction::Close;
    for (;;) {
      const Message m = NextDialogMessage(ui);
      if (m.id == MsgId::Close) break;
      if (m.id != MsgId::Command) continue;
      if (m.param == kInstallButton && view.installEnabled) {
        action = MainDialogAction::Install;
        break;
      }
      if (m.param == kPlayButton && view.playEnabled) {
        action = MainDialogAction::Play;
        break;
      }
      if (m.param == kUninstallButton && view.uninstallEnabled) {
        action = MainDialogAction::Uninstall;
        break;
      }
      Log(ui, "ignored " + std::to_string(m.param));
    }
    ui.platform->playerWaitEnds();
    return action;
  };
  d.optionDialog = [&ui](OptionDialogView& view) {
    Log(ui, "options " + view.title + " folder " + view.folder);
    ui.platform->playerWaitBegins();
    OptionDialogAction action = OptionDialogAction::Close;
    for (;;) {
      const Message m = NextDialogMessage(ui);
      if (m.id == MsgId::Close) break;
      if (m.id == MsgId::Char) {
        // With three options, '2' gives n = 2 and is taken; '3' or a letter falls outside 0 to 2
        // and leaves the selection alone.
        const int n = m.param - '0';
        if (n >= 0 && n < static_cast<int>(view.options.size())) view.selected = n;
        continue;
      }
      if (m.param == kStartInstallButton) {
        action = OptionDialogAction::Start;
        break;
      }
      if (m.param == kFolderField || m.param == kBrowseButton) {
        bool found = false;
        std::string folder = TakeText(ui, found);
        if (!found) continue; // a browser closed without a choice changes nothing
        // A browsed folder gets a closing slash: "/opt/game" becomes "/opt/game/" and an empty
        // answer becomes "/". Text for the folder field is kept as typed, even when empty.
        if (m.param == kBrowseButton && (folder.empty() || folder.back() != '/')) folder += '/';
        view.folder = folder;
      }
    }
    ui.platform->playerWaitEnds();
    Log(ui, std::string(action == OptionDialogAction::Start ? "start " : "closed ") +
                std::to_string(view.selected) + " " + view.folder);
    return action;
  };
  d.progress = [&ui](const ProgressView& view) {
    // The first call after progressDone opens the dialog and clears the earlier cancel; later
    // calls only update the percentage.
    if (!ui.progressOpen) {
      ui.progressOpen = true;
      ui.progressCancelled = false;
      Log(ui, "progress " + view.text);
    }
    ui.progressPercent = view.percent;
    // Only a close reaches the progress dialog; later dialogs' events stay queued.
    ui.platform->pollEvents(ui.queue);
    Message m;
    // The matching close is removed from the queue, but the flag stays set, so each later call
    // also returns false until progressDone. No player wait is begun here, so this dialog starts
    // no idle time of its own.
    if (ui.queue.peek(m, MsgId::Close, MsgId::Close, true)) ui.progressCancelled = true;
    return !ui.progressCancelled;
  };
  d.progressDone = [&ui] {
    if (!ui.progressOpen) return;
    ui.progressOpen = false;
    Log(ui, std::string(ui.progressCancelled ? "progress cancelled " : "progress end ") +
                std::to_string(ui.progressPercent));
  };
  d.sleep = [&ui](uint32_t ms) { ui.platform->sleep(ms); };
  return d;
}
