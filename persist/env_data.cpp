// The player's settings file "envdata": what the menu chose, written at every
// flush and brought back at start-up through the menu's commands.
#include "persist/env_data.h"

#include <algorithm>

#include "core/engine.h"
#include "core/wait_core.h"
#include "menus/menu_bar.h"
#include "persist/persist_bytes.h"
#include "platform/confined_write.h"
#include "platform/encoding.h"
#include "platform/file_resolver.h"
#include "persist/player_folder.h"

namespace {

constexpr const char* kEnvDataFile = "envdata";
// Eleven fields of which two are strings of at most 999 bytes; more is not a settings file.
constexpr size_t kMaxEnvDataFileBytes = 4096;
constexpr int kMessagesLetThrough = 100;

int32_t Volume(int32_t attenuation) { return std::clamp<int32_t>(attenuation, 0, 100); }

std::string ReadName(ByteReader& reader) {
  const std::string_view text = ReadCString(reader);
  return text.size() > kMaxEnvDataStringBytes ? std::string() : std::string(text);
}

void Post(Engine& engine, int32_t command) { engine.messages.post(Message{MsgId::Command, 0, 0, command}); }

// The font item that shows the font: "デフォルト" for the standard Gothic face,
// else the font table's entry of that name; -1 when there is none.
int32_t FontMenuCommand(Engine& engine, const std::string& font) {
  if (font == Utf8ToCp932("ＭＳ ゴシック")) return kMenuDefaultFont;
  ListFontFacesOnce(engine);
  const std::vector<std::string>& faces = engine.menu.fontFaces;
  const auto found = std::find(faces.begin(), faces.end(), font);
  return found == faces.end() ? -1 : static_cast<int32_t>(found - faces.begin());
}

} // namespace

EnvData CurrentEnvData(const Engine& engine) {
  EnvData data;
  data.fullScreen = engine.window.displayMode;
  data.soundOn = engine.soundSettings.soundOn ? 1 : 0;
  data.menuSpeed = engine.textSettings.menuSpeed;
  data.pageMode = engine.textSettings.pageMode ? 1 : 0;
  data.font = engine.fonts.userFont;
  data.cdOn = engine.soundSettings.cdOn ? 1 : 0;
  data.cdDrive = engine.soundSettings.cdDrive;
  data.voiceVolume = engine.volumes.voice;
  data.seVolume = engine.volumes.se;
  data.bgmVolume = engine.volumes.bgm;
  data.skipStopsAtUnread = engine.readMarks.skipStopsAtUnread ? 1 : 0;
  return data;
}

std::string EnvDataImage(const EnvData& data) {
  std::string image;
  AppendInt32(image, data.fullScreen);
  AppendInt32(image, data.soundOn);
  AppendInt32(image, data.menuSpeed);
  AppendInt32(image, data.pageMode);
  AppendCString(image, data.font);
  AppendInt32(image, data.cdOn);
  AppendCString(image, data.cdDrive);
  AppendInt32(image, data.voiceVolume);
  AppendInt32(image, data.seVolume);
  AppendInt32(image, data.bgmVolume);
  AppendInt32(image, data.skipStopsAtUnread);
  return image;
}

EnvData ParseEnvData(std::string_view image) {
  ByteReader reader{image};
  EnvData data;
  data.fullScreen = ReadInt32(reader);
  data.soundOn = ReadInt32(reader);
  data.menuSpeed = ReadInt32(reader);
  data.pageMode = ReadInt32(reader);
  data.font = ReadName(reader);
  data.cdOn = ReadInt32(reader);
  data.cdDrive = ReadName(reader);
  data.voiceVolume = Volume(ReadInt32(reader));
  data.seVolume = Volume(ReadInt32(reader));
  data.bgmVolume = Volume(ReadInt32(reader));
  data.skipStopsAtUnread = ReadInt32(reader);
  return data;
}

void ApplyEnvData(Engine& engine, const EnvData& data) {
  // An empty name names no font: the default font that `game` chose stays.
  if (!data.font.empty()) engine.fonts.userFont = engine.fonts.currentFont = data.font;
  engine.soundSettings.cdDrive = data.cdDrive;
  engine.volumes.voice = Volume(data.voiceVolume);
  engine.volumes.se = Volume(data.seVolume);
  engine.volumes.bgm = Volume(data.bgmVolume);
  engine.readMarks.skipStopsAtUnread = data.skipStopsAtUnread != 0;

  if (data.fullScreen != 0) Post(engine, kMenuFullScreen);
  if (data.soundOn == 0) Post(engine, kMenuSoundOff);
  if (data.cdOn == 0) Post(engine, kMenuCdOff);
  // Both ways, not only off: `game` has posted the rule's item as the define
  // block left it, and a stored 1 must win over a `kidokumode 0` there too.
  Post(engine, data.skipStopsAtUnread == 0 ? kMenuKidokuOff : kMenuKidokuOn);
  if (data.pageMode == 1) Post(engine, kMenuClickPage);
  if (data.menuSpeed >= 0 && data.menuSpeed <= 2) Post(engine, kMenuTextSlow + data.menuSpeed);
  if (!data.font.empty()) {
    const int32_t fontCommand = FontMenuCommand(engine, data.font);
    if (fontCommand >= 0) Post(engine, fontCommand);
  }
  // The posted items take effect now, before the script goes on: up to 100
  // messages, each after a yield; an empty queue has nothing left to take
  // effect, and each further pass would only cost a yield.
  PumpMessages(engine, kMessagesLetThrough);
}

void LoadEnvData(Engine& engine) {
  const std::string path = ResolveGameFile(PlayerFolder(engine), kEnvDataFile);
  std::string image;
  if (path.empty() || !ReadFileHead(path, kMaxEnvDataFileBytes, image)) return;
  ApplyEnvData(engine, ParseEnvData(image));
}

void WriteEnvData(Engine& engine) {
  WriteGameFile(PlayerFolder(engine), kEnvDataFile, EnvDataImage(CurrentEnvData(engine)));
}
