// The command registry built from the command tables, and finding commands by name, once per
// statement position.
#include "core/commands.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/command_shape.h"

// Numbers the commands in table order: index maps a name to its place in specs, so both are
// cleared together. The keys are views of the table entries' names, whose text must outlive the
// registry. A repeated name or malformed shape aborts the program.
void RegisterCommandNames(CommandRegistry& registry) {
  registry.specs.clear();
  registry.index.clear();
  for (const CommandTable& table : AllCommandTables())
    for (const CommandEntry& entry : table) {
      std::string problem;
      // emplace refuses a name already present; the shape is then not checked and problem stays
      // empty in the message.
      if (!registry.index.emplace(entry.name, static_cast<uint16_t>(registry.specs.size())).second ||
          !CheckShape(entry.shape, &problem)) {
        std::fprintf(stderr, "orvn: command %.*s listed twice or with a bad shape (%s)\n",
                     int(entry.name.size()), entry.name.data(), problem.c_str());
        std::abort();
      }
      registry.specs.push_back(CommandSpec{entry.name, entry.cls, entry.handler, entry.shape});
    }
}

void BindCommand(CommandRegistry& registry, std::string_view name, CommandHandler handler) {
  const auto found = registry.index.find(name);
  if (found == registry.index.end()) {
    std::fprintf(stderr, "orvn: handler for unregistered command %.*s\n", int(name.size()), name.data());
    std::abort();
  }
  // Replaced in place, so the numbers held by command caches still lead to this spec.
  registry.specs[found->second].handler = handler;
}

const CommandSpec* FindCommand(const CommandRegistry& registry, std::string_view name) {
  const auto found = registry.index.find(name);
  return found == registry.index.end() ? nullptr : &registry.specs[found->second];
}

void ResetCommandCache(CommandCache& cache, int32_t length) {
  cache.slots.assign(length > 0 ? static_cast<size_t>(length) : 0, 0);
}

// Once a slot is filled the name is ignored, so the cache must be reset when the text changes.
const CommandSpec* FindCommandAt(const CommandRegistry& registry, CommandCache& cache, int32_t position,
                                 std::string_view name) {
  if (position < 0 || static_cast<size_t>(position) >= cache.slots.size()) return FindCommand(registry, name);
  uint16_t& slot = cache.slots[static_cast<size_t>(position)];
  if (slot == 0) {
    const CommandSpec* spec = FindCommand(registry, name);
    // Spec 4 is stored as 5, leaving 0 to mean not looked up; the hit path below subtracts 1
    // again.
    const size_t stored = spec ? static_cast<size_t>(spec - registry.specs.data()) + 1 : 0;
    if (spec == nullptr)
      slot = kNoCommand;
    else if (stored < kNoCommand) // the commands of a larger registry are looked up every time
      slot = static_cast<uint16_t>(stored);
    return spec;
  }
  return slot == kNoCommand ? nullptr : &registry.specs[slot - 1u];
}

void BuildCommandRegistry(CommandRegistry& registry) { RegisterCommandNames(registry); }
