// Fuzz target: the registry file and the profile (INI) reader on arbitrary
// text, looked up with a key taken from the input's first line.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile_file.h"
#include "platform/registry_file.h"
#include "platform/settings_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view query = input.substr(0, newline == std::string_view::npos ? 0 : newline);
  const std::string_view text = newline == std::string_view::npos ? input : input.substr(newline + 1);
  const size_t bar = query.find('|');
  const std::string_view first = query.substr(0, bar),
                         second = bar == std::string_view::npos ? "" : query.substr(bar + 1);
  const std::string converted = SettingsTextAsCp932(text);
  std::string value;
  FindRegistryValue(converted, first, second, value);
  FindProfileString(converted, first, second, value);
  return 0;
}
