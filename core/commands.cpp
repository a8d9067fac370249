#include "core/commands.h"

#include <cstdio>
#include <cstdlib>

void BindCommand(CommandRegistry& registry, std::string_view name, CommandHandler handler) {
  const auto found = registry.index.find(name);
  if (found == registry.index.end()) {
    std::fprintf(stderr, "orvn: handler for unregistered command %.*s\n", int(name.size()), name.data());
    std::abort();
  }
  registry.specs[found->second].handler = handler;
}

const CommandSpec* FindCommand(const CommandRegistry& registry, std::string_view name) {
  const auto found = registry.index.find(name);
  return found == registry.index.end() ? nullptr : &registry.specs[found->second];
}

void RegisterCoreCommands(CommandRegistry& registry);

void BuildCommandRegistry(CommandRegistry& registry) {
  RegisterCommandNames(registry);
  RegisterCoreCommands(registry);
}
