#pragma once
// The command registry: every command name with its class and handler.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

struct Engine;

enum class CommandClass : uint8_t { Common, DefineOnly, RunOnly };
using CommandHandler = void (*)(Engine&);

struct CommandSpec {
  std::string_view name;
  CommandClass cls;
  CommandHandler handler;  // nullptr: not built yet, reported as an unknown command
};

struct CommandRegistry {
  std::vector<CommandSpec> specs;
  std::unordered_map<std::string_view, uint16_t> index;
};

// Every command the script language knows, with no handlers bound.
void RegisterCommandNames(CommandRegistry& registry);
// Binds a handler to a registered name (a name that is not registered is a programming error).
void BindCommand(CommandRegistry& registry, std::string_view name, CommandHandler handler);
const CommandSpec* FindCommand(const CommandRegistry& registry, std::string_view name);

// The command found at each statement position of one script text: a statement run again (a
// loop) is not looked up by name again. Only the name's resolution is kept; whether the command
// may run in the current mode is decided at every dispatch.
struct CommandCache {
  std::vector<uint16_t> slots; // per position: 0 not looked up, kNoCommand none, else index + 1
};
constexpr uint16_t kNoCommand = 0xFFFF;

// An empty cache for a text of length bytes.
void ResetCommandCache(CommandCache& cache, int32_t length);
// FindCommand for the name read at position, remembered for the next time. A position outside
// the cache (a text the cache was not made for) is looked up by name.
const CommandSpec* FindCommandAt(const CommandRegistry& registry, CommandCache& cache, int32_t position,
                                 std::string_view name);
// Registers every name and binds every handler that exists.
void BuildCommandRegistry(CommandRegistry& registry);
