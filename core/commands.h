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
// Registers every name and binds every handler that exists.
void BuildCommandRegistry(CommandRegistry& registry);
