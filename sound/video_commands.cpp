// The video commands: `avi` and `mpegplay` play a file through the one video
// player; `ie` opens a page of the game folder in the desktop's browser.
#include <filesystem>
#include <string>
#include <system_error>

#include "core/engine.h"
#include "core/readers.h"
#include "platform/encoding.h"
#include "sound/video_player.h"

namespace fs = std::filesystem;

namespace {

struct VideoParams {
  std::string file;
  int32_t skip = 0;
};

VideoParams ReadVideoParams(Engine& engine) {
  VideoParams p;
  p.file = std::string(ReadStringParam(engine).view());
  ExpectComma(engine);
  p.skip = ReadNumberParam(engine);
  return p;
}

void CmdAvi(Engine& engine) {
  const VideoParams p = ReadVideoParams(engine);
  PlayVideo(engine, p.file, p.skip != 0, VideoErrors::Reported);
}

void CmdMpegPlay(Engine& engine) {
  const VideoParams p = ReadVideoParams(engine);
  PlayVideo(engine, p.file, p.skip != 0, VideoErrors::Silent);
}

// "file:" with the game folder (absolute, ending in '/') and the name as the
// script wrote it, its '\' turned into '/'. The page is not looked for.
std::string PageAddress(const Engine& engine, std::string_view nameCp932) {
  std::error_code ec;
  std::string folder = fs::absolute(engine.life.gameFolder.empty() ? "." : engine.life.gameFolder, ec)
                           .lexically_normal()
                           .string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  std::string name = Cp932ToUtf8(nameCp932);
  for (char& c : name)
    if (c == '\\') c = '/';
  return "file:" + folder + name;
}

// The page opens in the desktop's browser beside the game; the script goes on
// once the browser has been started.
void CmdIe(Engine& engine) {
  const std::string name(ReadStringParam(engine).view());
  engine.platform.openInBrowser(PageAddress(engine, name), std::string(engine.life.gameFolder));
}

} // namespace

namespace {

constexpr CommandEntry kVideoCommands[] = {
    {"avi", CommandClass::RunOnly, "v,n", CmdAvi},
    {"mpegplay", CommandClass::RunOnly, "v,n", CmdMpegPlay},
    {"ie", CommandClass::RunOnly, "s", CmdIe},
};

} // namespace

CommandTable VideoCommands() { return kVideoCommands; }
