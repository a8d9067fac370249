// ShowSaveLoadMenu: the save slots listed on the dimmed screen in the menu's
// font, one line per slot with its label, number and the time it was last
// saved (or dashes for an empty slot). The line under the pointer is
// highlighted; a left click chooses it, a right click cancels.
#include "menus/save_load_menu.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "core/wait_core.h"
#include "menus/system_menu.h"
#include "persist/save_state.h"
#include "platform/encoding.h"
#include "platform/file_resolver.h"
#include "text/choices.h"
#include "text/text_window.h"
#include "persist/player_folder.h"

namespace {

// CP932 bytes of the full-width space and digits.
constexpr char kWideSpace[] = "\x81\x40";
std::string WideDigit(int digit) { return std::string{'\x82', char(0x4F + digit)}; }

// ASCII digits and spaces made full width; other bytes are kept.
std::string Widened(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    if (c >= '0' && c <= '9')
      out += WideDigit(c - '0');
    else if (c == ' ')
      out += kWideSpace;
    else
      out += c;
  }
  return out;
}

// The slot file's modification time as "%2d月%2d日%2d時%02d分" in full width;
// empty when there is no such file or its time cannot be read.
std::string SlotDate(Engine& engine, int32_t slotIndex) {
  const std::string path = ResolveGameFile(PlayerFolder(engine), SaveFileName(slotIndex + 1));
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return {};
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  std::tm local{};
  const time_t modified = info.st_mtime;
  if (!localtime_r(&modified, &local)) return {};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%2d\x8C\x8E%2d\x93\xFA%2d\x8E\x9E%02d\x95\xAA", local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min);
  return Widened(buffer);
}

struct ListLayout {
  int64_t titleX = 1;
  int64_t titleY = 1;
  int64_t x = 1; // the lines' left edge
  int64_t right = 0;
  int64_t top = 1;
  int64_t advance = 1;
  int shown = 0; // lines on the screen
};

void DrawLine(Engine& engine, std::string_view text, int64_t x, int64_t y, uint32_t colour) {
  int32_t column = -int32_t(std::clamp<int64_t>(x, 1, INT32_MAX));
  int32_t row = -int32_t(std::clamp<int64_t>(y, 1, INT32_MAX));
  DrawChoiceItem(engine, text, column, row, colour, ChoiceMode::Menu);
}

} // namespace

int32_t ListedSlotCount(int32_t slotCount) { return std::clamp(slotCount, 1, kMaxListedSlots); }

SlotLine BuildSlotLine(Engine& engine, int32_t slotIndex, int32_t shownSlots) {
  SlotLine line;
  line.text = engine.saveMenuSettings.slotLabel;
  if (shownSlots > 9 && slotIndex < 9) line.text += kWideSpace;
  const int32_t number = slotIndex + 1;
  if (number >= 10) line.text += WideDigit(number / 10);
  line.text += WideDigit(number % 10);
  line.text += kWideSpace;
  const std::string date = SlotDate(engine, slotIndex);
  line.hasFile = !date.empty();
  line.text += line.hasFile ? date : Utf8ToCp932("－－－－－－－－－－－－");
  return line;
}

int ShowSaveLoadMenu(Engine& engine, int mode, std::string& label) {
  const SystemMenuSettings& m = engine.systemMenuSettings;
  const SaveMenuSettings& settings = engine.saveMenuSettings;
  const int64_t width = engine.window.screenWidth, height = engine.window.screenHeight;
  const int64_t advX = m.pitchX, advY = m.pitchY;
  const int32_t slots = ListedSlotCount(settings.slotCount);
  const std::string& title = mode == kSaveMode ? settings.saveTitle : settings.loadTitle;

  ListLayout a;
  a.titleX = std::max<int64_t>(width / 2 - int64_t(title.size()) * advX / 4, 1);
  a.titleY = std::max<int64_t>(height / 2 - (slots / 2 + 1) * advY, 1);
  PlayMenuVoice(engine, 1);
  DrawLine(engine, title, a.titleX, a.titleY, TextColour(engine.textWindow));

  std::vector<SlotLine> lines;
  lines.reserve(size_t(slots));
  for (int32_t i = 0; i < slots; ++i)
    lines.push_back(BuildSlotLine(engine, i, slots));
  const int64_t half = int64_t(lines[0].text.size()) * advX / 4;
  a.x = std::max<int64_t>(width / 2 - half, 1);
  a.right = width / 2 + half;
  a.top = std::max<int64_t>(height / 2 - (slots / 2 - 1) * advY, 1);
  a.advance = std::max<int64_t>(advY, 1);
  // Lines that would fall below the screen are neither drawn nor offered.
  a.shown = 0;
  while (a.shown < slots && a.top + (a.shown + 1) * a.advance <= height)
    ++a.shown;

  const uint32_t normal = uint32_t(m.normalColour), noData = uint32_t(m.noDataColour);
  const uint32_t highlight = uint32_t(m.highlightColour);
  auto ownColour = [&](int i) { return lines[size_t(i)].hasFile ? normal : noData; };
  auto draw = [&](int i, uint32_t colour) {
    DrawLine(engine, lines[size_t(i)].text, a.x, a.top + i * a.advance, colour);
  };
  for (int i = 0; i < a.shown; ++i)
    draw(i, ownColour(i));

  auto lineAt = [&](int64_t x, int64_t y) {
    if (x < a.x || x > a.right || y < a.top) return -1;
    const int64_t i = (y - a.top) / a.advance;
    return i < a.shown ? int(i) : -1;
  };

  // What lies under the pointer is highlighted at once.
  BeginPointerWait(engine);
  InputState& input = engine.input;

  int highlighted = -1;
  int chosen = -1;
  MsgId taken = MsgId::None; // the message of the pass
  RunWait(
      engine, WaitStyle{WaitIntake::Yielding, true, false}, kNeverDue,
      [&](const Message* message) {
        if (message) {
          taken = message->id;
          if (taken != MsgId::MouseMove) return false;
          const int hit = lineAt(input.pointerX, input.pointerY);
          if (hit != highlighted) {
            if (hit >= 0) PlayMenuVoice(engine, 3);
            if (highlighted >= 0) draw(highlighted, ownColour(highlighted));
            if (hit >= 0) draw(hit, highlight);
            highlighted = hit;
          }
          return false;
        }
        const MsgId last = std::exchange(taken, MsgId::None);
        if (input.leftClick || last == MsgId::LButtonUp) {
          input.leftClick = false;
          if (highlighted >= 0) {
            if (mode == kSaveMode || lines[size_t(highlighted)].hasFile) {
              PlayMenuVoice(engine, 4);
              draw(highlighted, ownColour(highlighted));
              const size_t kept = settings.slotLabel.size() + (slots > 9 ? 4 : 2);
              label = lines[size_t(highlighted)].text.substr(0, kept);
              chosen = highlighted;
              return true;
            }
            PlayMenuVoice(engine, 5);
          }
        }
        return input.rightClick || last == MsgId::RButtonUp;
      },
      kRestUnlimited);
  if (chosen >= 0) return chosen;
  input.rightClick = false;
  if (!m.voices[1].empty()) {
    if (highlighted >= 0) draw(highlighted, ownColour(highlighted));
    PlayMenuVoice(engine, 2);
  }
  return -1;
}
