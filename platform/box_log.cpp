/*
 * Converts a message box's caption and text to one log line and hands it whole to a stdio stream.
 */
#include "platform/box_log.h"

#include "platform/encoding.h"

std::string BoxLogLine(std::string_view captionCp932, std::string_view textCp932) {
  std::string line = "box: ";
  line += Cp932ToLogText(captionCp932);
  line += '\t';
  line += Cp932ToLogText(textCp932);
  line += '\n';
  return line;
}

void WriteBoxLogLine(std::FILE* file, std::string_view captionCp932, std::string_view textCp932) {
  if (!file) return;
  const std::string line = BoxLogLine(captionCp932, textCp932);
  std::fwrite(line.data(), 1, line.size(), file);
  // Without this, a crash could lose a line still held in the stdio buffer.
  std::fflush(file);
}
