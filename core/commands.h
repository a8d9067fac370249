#pragma once
// The command registry, built from the command tables of the subsystems: every
// command's name, class, parameter shape and handler.
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

struct Engine;

enum class CommandClass : uint8_t { Common, DefineOnly, RunOnly };
using CommandHandler = void (*)(Engine&);

// One line of a subsystem's command table. The shape is the parameter list in the shape
// notation of core/command_shape.h; the reader, the checker and the command reference all read
// it from here.
struct CommandEntry {
  std::string_view name;
  CommandClass cls;
  std::string_view shape;
  CommandHandler handler;
};
using CommandTable = std::span<const CommandEntry>;

struct CommandSpec {
  std::string_view name;
  CommandClass cls;
  CommandHandler handler; // nullptr: reported as an unknown command
  std::string_view shape = {};
};

struct CommandRegistry {
  std::vector<CommandSpec> specs;
  std::unordered_map<std::string_view, uint16_t> index;
};

// Every command of the tables, with its class, shape and handler.
void RegisterCommandNames(CommandRegistry& registry);
// Puts another handler in place of a registered one (tests; a name that is not registered is a
// programming error).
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
// The registry of every command table.
void BuildCommandRegistry(CommandRegistry& registry);
// The command tables of the subsystems, in the order their commands are registered.
std::span<const CommandTable> AllCommandTables();
