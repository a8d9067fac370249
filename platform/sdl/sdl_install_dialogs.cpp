// The installer's ImGui dialogs: the main dialog with its picture and three
// buttons, the option dialog with the comment, the option list, the folder
// field and its browser, the progress dialog, and message boxes. Each dialog
// runs its own frame loop until the player answers; the frames pump SDL's
// events, so the window stays responsive during copies.
#include "platform/sdl/sdl_install_dialogs.h"

#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include <dirent.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Relative to the loaded font: 12 pixels * 1.05 = 12.6. ImGui keeps the scale per window, so each
// panel and overlay sets it after its Begin.
constexpr float kDialogFontScale = 1.05f; // the dialogs' text size beside the menu bar's (12.6 pixels)

// Moves the window only when its size changes, so a dialog of the same size opens where the player
// left the window. The title is set either way.
void SetWindowShape(SdlInstallerUi& ui, int width, int height, const std::string& title) {
  int w = 0, h = 0;
  SDL_GetWindowSize(ui.window, &w, &h);
  if (w != width || h != height) {
    SDL_SetWindowSize(ui.window, width, height);
    SDL_SetWindowPosition(ui.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  SDL_SetWindowTitle(ui.window, title.c_str());
}

// One frame: events, then every layer. False once the window was asked to close.
void Frame(SdlInstallerUi& ui) {
  // The ImGui calls below, and those inside the layers, act on whichever context is current.
  ImGui::SetCurrentContext(ui.imgui.context);
  SDL_Event e;
  // Empties the event queue before drawing. A close request is only recorded here; the loop that
  // called Frame turns it into its own answer afterwards.
  while (SDL_PollEvent(&e)) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
      ui.closeRequested = true;
  }
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // A layer must not push or pop layers while it runs: that could move or destroy the function
  // being executed. Layers therefore only set flags or results, and the loops around Frame act on
  // them.
  for (size_t i = 0; i < ui.layers.size(); ++i)
    ui.layers[i](i + 1 == ui.layers.size());
  ImGui::Render();
  SDL_SetRenderDrawColor(ui.renderer, 240, 240, 240, 255);
  SDL_RenderClear(ui.renderer);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(ui.renderer);
  // Bounds the frame rate when presenting doesn't wait for the display, as with the software
  // renderer.
  SDL_Delay(10);
}

// A full-window ImGui panel for the dialog at the bottom of the layers.
bool BeginDialogPanel(const char* id, bool active) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
  // ImGui wants End after Begin whatever Begin returned, so EndDialogPanel has to follow even when
  // this gives false.
  const bool open = ImGui::Begin(id, nullptr, flags);
  // Layers stack in the order they are drawn, whatever ImGui's focus did.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::SetWindowFontScale(kDialogFontScale);
  if (!active) ImGui::BeginDisabled();
  return open;
}

// Takes the same active value as BeginDialogPanel, or the disabled state is left unbalanced.
void EndDialogPanel(bool active) {
  if (!active) ImGui::EndDisabled();
  ImGui::End();
}

// A centred window over the dialog, for boxes and the progress.
void BeginOverlay(const char* title, float width) {
  // The pivot of 0.5, 0.5 puts the overlay's middle, not its corner, at the window's middle. A
  // height of 0 lets it fit its contents. The width leaves 10 pixels free: 380 asked for in a
  // 310-pixel window becomes 300. The caller ends the window with ImGui::End.
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(size.x * 0.5f, size.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(std::min(width, size.x - 10), 0));
  ImGui::Begin(title, nullptr,
               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoResize);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::SetWindowFontScale(kDialogFontScale);
}

// A button of a fixed size whose label is made smaller when it would not fit.
bool Button(const char* label, float x, float y, float w, float h, bool enabled) {
  ImGui::SetCursorPos(ImVec2(x, y));
  const float room = w - ImGui::GetStyle().FramePadding.x;
  // Measured at the dialog scale, so multiplying that scale by room / needed makes the label just
  // fit. With 91 pixels of room and a label of 130, it becomes 1.05 * 91 / 130 = 0.735.
  const float needed = ImGui::CalcTextSize(label).x;
  const bool shrink = needed > room;
  if (shrink) ImGui::SetWindowFontScale(kDialogFontScale * room / needed);
  if (!enabled) ImGui::BeginDisabled();
  const bool pressed = ImGui::Button(label, ImVec2(w, h));
  if (!enabled) ImGui::EndDisabled();
  // The scale belongs to the window, not the button, so it is put back for whatever is drawn next.
  if (shrink) ImGui::SetWindowFontScale(kDialogFontScale);
  return pressed && enabled;
}

// Keeps one texture for the picture last given, recognised by its address: the same pointer
// returns at once, and null just drops the old texture. If the texture can't be created,
// ui.picture stays null and the main dialog leaves the space empty.
void UploadPicture(SdlInstallerUi& ui, const InstallerPicture* picture) {
  if (ui.pictureSource == picture) return;
  if (ui.picture) SDL_DestroyTexture(ui.picture);
  ui.picture = nullptr;
  ui.pictureSource = picture;
  if (!picture) return;
  ui.picture = SDL_CreateTexture(ui.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STATIC, picture->width,
                                 picture->height);
  // Rows are packed RGB with no padding, so 256 pixels take 768 bytes; rgb must hold width * 3 *
  // height bytes.
  if (ui.picture) SDL_UpdateTexture(ui.picture, nullptr, picture->rgb.data(), picture->width * 3);
}

// The folder must end in '/', because names are appended to it directly. A folder that can't be
// opened gives an empty list.
std::vector<std::string> Subfolders(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      // The last test leaves out hidden folders too.
      if (name == "." || name == ".." || name[0] == '.') continue;
      struct stat st {};
      // stat follows symbolic links, so a link to a folder is listed as well.
      if (stat((folder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The search starts before the last character, so a trailing slash is not found as its own parent:
// "/a/b/" gives "/a/", and "/a/" gives "/". The root is its own parent.
std::string ParentFolder(const std::string& folder) {
  if (folder.size() <= 1) return "/";
  const size_t slash = folder.rfind('/', folder.size() - 2);
  return slash == std::string::npos ? "/" : folder.substr(0, slash + 1);
}

// The folder browser "インストールフォルダの選択": file-system folders only.
bool BrowseFolder(SdlInstallerUi& ui, std::string& chosen) {
  // An empty or relative path starts at the root. From here on current ends in '/', as Subfolders
  // needs.
  std::string current = chosen.empty() || chosen[0] != '/' ? "/" : chosen;
  if (current.back() != '/') current += '/';
  struct stat st {};
  // Climbs to the nearest folder that exists: "/home/new/game/" opens at "/home/" when "new" isn't
  // there yet. The root ends the climb.
  while (current.size() > 1 && (stat(current.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
    current = ParentFolder(current);
  int result = 0; // 1 chosen, -1 cancelled
  std::vector<std::string> names = Subfolders(current);
  // Captures locals by reference, so this layer has to be popped before the function returns.
  ui.layers.push_back([&](bool) {
    BeginOverlay("インストールフォルダの選択", 300);
    ImGui::TextUnformatted(current.c_str());
    if (ImGui::BeginListBox("##folders", ImVec2(-1, 170))) {
      if (current != "/" && ImGui::Selectable("..")) {
        current = ParentFolder(current);
        names = Subfolders(current);
      }
      for (const std::string& name : names) {
        if (ImGui::Selectable((name + "/").c_str())) {
          current += name + "/";
          names = Subfolders(current);
          // Replacing names has invalidated both the loop's iterators and name itself, so the loop
          // can't go on; the new list shows in the next frame.
          break;
        }
      }
      ImGui::EndListBox();
    }
    if (ImGui::Button("OK", ImVec2(80, 0))) result = 1;
    ImGui::SameLine();
    if (ImGui::Button("キャンセル", ImVec2(80, 0))) result = -1;
    ImGui::End();
  });
  while (result == 0) {
    Frame(ui);
    if (ui.closeRequested) {
      // Uses up the request, so that it closes just this dialog; while quitting is set it stays up
      // and closes the dialogs below in turn. The other dialogs do the same.
      ui.closeRequested = ui.quitting;
      result = -1;
    }
  }
  ui.layers.pop_back();
  // A cancelled choice leaves chosen as it was.
  if (result == 1) chosen = current;
  return result == 1;
}

} // namespace

bool OpenSdlInstallerUi(SdlInstallerUi& ui) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return false;
  ui.window = SDL_CreateWindow("orvn-install", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 310, 360, 0);
  if (!ui.window) return false;
  // Falls back to software rendering when no accelerated renderer with vsync can be made.
  ui.renderer = SDL_CreateRenderer(ui.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!ui.renderer) ui.renderer = SDL_CreateRenderer(ui.window, -1, SDL_RENDERER_SOFTWARE);
  if (!ui.renderer || !StartMenuBar(ui.imgui, ui.window, ui.renderer)) {
    CloseSdlInstallerUi(ui);
    return false;
  }
  return true;
}

// Also cleans up after a partial start, since each part is checked first. ImGui's backends and the
// picture go before the renderer they use, and the renderer before its window. The reset leaves no
// stale pointers or layers.
void CloseSdlInstallerUi(SdlInstallerUi& ui) {
  StopMenuBar(ui.imgui);
  if (ui.picture) SDL_DestroyTexture(ui.picture);
  if (ui.renderer) SDL_DestroyRenderer(ui.renderer);
  if (ui.window) SDL_DestroyWindow(ui.window);
  ui = SdlInstallerUi{};
  SDL_Quit();
}

// The dialogs hold ui by reference, so it must outlive them and stay at the same address.
InstallerDialogs MakeSdlInstallerDialogs(SdlInstallerUi& ui) {
  InstallerDialogs d;
  d.ask = [&ui](std::string_view caption, std::string_view text, QuestionKind kind) {
    // ImGui shows only what precedes "##", but the whole string identifies the window.
    const std::string title = std::string(caption) + "##box";
    const std::string body(text);
    // Negative means unanswered.
    int answer = -1;
    ui.layers.push_back([&](bool) {
      BeginOverlay(title.c_str(), 290);
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 270);
      ImGui::TextUnformatted(body.c_str());
      ImGui::PopTextWrapPos();
      ImGui::Spacing();
      switch (kind) {
      case QuestionKind::Ok:
        if (ImGui::Button("OK", ImVec2(80, 0))) answer = int(QuestionAnswer::Ok);
        break;
      case QuestionKind::OkCancel:
        if (ImGui::Button("OK", ImVec2(80, 0))) answer = int(QuestionAnswer::Ok);
        ImGui::SameLine();
        if (ImGui::Button("キャンセル", ImVec2(80, 0))) answer = int(QuestionAnswer::Cancel);
        break;
      case QuestionKind::YesNo:
        if (ImGui::Button("はい(Y)", ImVec2(80, 0))) answer = int(QuestionAnswer::Yes);
        ImGui::SameLine();
        if (ImGui::Button("いいえ(N)", ImVec2(80, 0))) answer = int(QuestionAnswer::No);
        break;
      }
      ImGui::End();
    });
    // Without a dialog below it, the box has the window to itself.
    if (ui.layers.size() == 1) SetWindowShape(ui, 310, 160, std::string(caption));
    while (answer < 0) {
      Frame(ui);
      if (ui.closeRequested) {
        ui.closeRequested = ui.quitting;
        // Closing a box gives its most reserved answer: No, or Cancel where there is one; a plain
        // box has only Ok.
        answer = int(kind == QuestionKind::YesNo ? QuestionAnswer::No
                     : kind == QuestionKind::Ok  ? QuestionAnswer::Ok
                                                 : QuestionAnswer::Cancel);
      }
    }
    ui.layers.pop_back();
    return static_cast<QuestionAnswer>(answer);
  };
  // A dialog's layer stays after it returns, drawn below the boxes and the
  // progress of what its button started, until the main dialog opens again.
  d.mainDialog = [&ui](const MainDialogView& view) {
    SetWindowShape(ui, 310, 360, view.caption);
    UploadPicture(ui, view.picture);
    struct State {
      MainDialogView view;
      int action = -1;
    };
    // Shared with the layer, which goes on drawing from it after this call has returned.
    auto state = std::make_shared<State>(State{view, -1});
    ui.layers.clear();
    ui.layers.push_back([&ui, state](bool active) {
      const MainDialogView& v = state->view;
      BeginDialogPanel("##main", active);
      if (ui.picture) {
        ImGui::SetCursorPos(ImVec2(25, 20));
        ImGui::Image(ui.picture, ImVec2(256, 256));
      }
      int pressed = -1;
      if (Button("インストール", 5, 295, 95, 30, v.installEnabled)) pressed = int(MainDialogAction::Install);
      if (Button("ゲーム実行", 105, 295, 95, 30, v.playEnabled)) pressed = int(MainDialogAction::Play);
      if (Button("アンインストール", 205, 295, 95, 30, v.uninstallEnabled))
        pressed = int(MainDialogAction::Uninstall);
      // The first press wins. Once the dialog has returned its action stays set, so presses on the
      // remaining layer do nothing until it is opened anew.
      if (active && state->action < 0) state->action = pressed;
      EndDialogPanel(active);
    });
    while (state->action < 0) {
      Frame(ui);
      if (ui.closeRequested) {
        ui.closeRequested = ui.quitting;
        state->action = int(MainDialogAction::Close);
      }
    }
    return static_cast<MainDialogAction>(state->action);
  };
  d.optionDialog = [&ui](OptionDialogView& view) {
    SetWindowShape(ui, 420, 400, view.title);
    struct State {
      OptionDialogView view;
      char folder[1024] = {};
      int action = -1;
      bool browse = false;
    };
    auto state = std::make_shared<State>();
    state->view = view;
    // Copied into a fixed buffer for ImGui to edit; longer paths are cut at 1023 bytes.
    std::snprintf(state->folder, sizeof state->folder, "%s", view.folder.c_str());
    // Opened again after a refused folder: the new layer replaces the old one.
    if (ui.layers.size() > 1) ui.layers.resize(1);
    ui.layers.push_back([state](bool active) {
      OptionDialogView& v = state->view;
      BeginDialogPanel("##options", active);
      // ImGui wants a writable buffer and its size with the terminating null; the read-only flag
      // keeps the text unchanged.
      ImGui::InputTextMultiline("##comment", v.comment.data(), v.comment.size() + 1, ImVec2(-1, 170),
                                ImGuiInputTextFlags_ReadOnly);
      if (ImGui::BeginListBox("##optionlist", ImVec2(-1, 110))) {
        for (size_t i = 0; i < v.options.size(); ++i) {
          ImGui::PushID(static_cast<int>(i));
          // The widget call comes before the active test, so the row is still drawn when another
          // layer is on top.
          if (ImGui::Selectable(v.options[i].c_str(), v.selected == static_cast<int>(i)) && active)
            v.selected = static_cast<int>(i);
          ImGui::PopID();
        }
        ImGui::EndListBox();
      }
      ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 70);
      ImGui::InputText("##folder", state->folder, sizeof state->folder);
      ImGui::SameLine();
      if (ImGui::Button("参照", ImVec2(-1, 0)) && active) state->browse = true;
      ImGui::Spacing();
      ImGui::SetCursorPosX(ImGui::GetContentRegionAvail().x - 140);
      if (ImGui::Button("インストール開始", ImVec2(150, 30)) && active && state->action < 0)
        state->action = int(OptionDialogAction::Start);
      EndDialogPanel(active);
    });
    while (state->action < 0) {
      Frame(ui);
      // The browser pushes a layer and runs frames of its own, so it starts here, between frames,
      // and not from the button inside the layer.
      if (state->browse) {
        state->browse = false;
        std::string chosen = state->folder;
        if (BrowseFolder(ui, chosen)) {
          if (chosen.back() != '/') chosen += '/';
          std::snprintf(state->folder, sizeof state->folder, "%s", chosen.c_str());
        }
      }
      if (ui.closeRequested) {
        ui.closeRequested = ui.quitting;
        state->action = int(OptionDialogAction::Close);
      }
    }
    // The selection and folder go back to the caller on Close as well as on Start.
    view.selected = state->view.selected;
    view.folder = state->folder;
    // Close uncovers the main dialog; after Start the options stay visible beneath the progress.
    if (state->action == int(OptionDialogAction::Close)) ui.layers.resize(1);
    return static_cast<OptionDialogAction>(state->action);
  };
  // The progress dialog stays on top of the option dialog from a file's first
  // block to its end; each call shows one more frame.
  auto progressView = std::make_shared<ProgressView>();
  // Shared because progress and progressDone are separate functions that must agree on whether the
  // layer is up.
  auto progressShown = std::make_shared<bool>(false);
  d.progress = [&ui, progressView, progressShown](const ProgressView& view) {
    *progressView = view;
    // Later calls only replace the view the layer reads, so one layer serves the whole copy.
    if (!*progressShown) {
      *progressShown = true;
      ui.layers.push_back([progressView](bool) {
        BeginOverlay("ファイルをコピーしています", 380);
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 360);
        ImGui::TextUnformatted(progressView->text.c_str());
        ImGui::PopTextWrapPos();
        ImGui::ProgressBar(progressView->percent / 100.0f, ImVec2(-1, 0));
        ImGui::End();
      });
    }
    Frame(ui);
    if (ui.closeRequested) {
      ui.closeRequested = ui.quitting;
      // Tells the caller that closing was asked for; the layer stays up until progressDone removes
      // it.
      return false;
    }
    return true;
  };
  d.progressDone = [&ui, progressShown] {
    // Pops the top layer, so boxes opened over the progress must have gone by then. Without a
    // shown progress it does nothing.
    if (*progressShown) ui.layers.pop_back();
    *progressShown = false;
  };
  // Waits by running frames, at least one even for 0 ms. A close request is left for the next
  // dialog to answer.
  d.sleep = [&ui](uint32_t ms) {
    // The sum may wrap; the signed difference below still works. From tick 0xFFFFFFF0, 32 ms ends
    // at 0x10: the difference starts at 32 and is -16 by tick 0x20.
    const uint32_t end = SDL_GetTicks() + ms;
    do {
      Frame(ui);
    } while (static_cast<int32_t>(end - SDL_GetTicks()) > 0);
  };
  return d;
}
