// Every command of the script language with its class. Handlers are bound by
// the subsystems that implement them.
#include "core/commands.h"

namespace {

// RegisterCommandNames fills the registry from three name tables, one for each command class, so
// the table that lists a name decides its class. Add appends a spec without a handler and records
// its position in the index, through which BindCommand and the lookups reach it. The registry
// keeps views of the names and not copies, so they must point at text that outlives it, as these
// string literals do.
constexpr std::string_view kCommonCommands[] = {
    "getversion", "grptest",  "bw2a",     "bw2a2",           "bmpcut",          "definereset",   "mousecursor",
    "caption",    "end",      "winexec",  "filecreate",      "fileremove",      "date",          "time",
    "savetime",   "movl",     "kidokumode", "mov",           "mov3",            "mov4",          "mov5",
    "mov6",       "mov7",     "mov8",     "mov9",            "mov10",           "rnd",           "rnd2",
    "getreg",     "getini",   "itoa",     "atoi",            "add",             "sub",           "inc",
    "dec",        "shell",    "mul",      "div",             "mod",             "tablegoto",     "jumpf",
    "jumpb",      "goto",     "skip",     "gosub",           "for",             "next",          "break",
    "texec",      "return",   "len",      "chainbmp",        "mid",             "cmp",           "notif",
    "if",         "mesbox",   "windoweffect", "convgif",     "getcdvol",        "setcdvol",      "setcdrestorevol",
    "resetcdrestorevol", "restorecdvol",
};

constexpr std::string_view kDefineOnlyCommands[] = {
    "noloaderror", "rgosub",     "textgosub",     "savenumber",    "resetmenu",      "insertmenu",  "mode_ext",
    "automode",    "mode_wave_demo", "dim",       "usewheel",      "jpegmode",       "nodv",        "orv",
    "chkdbg",      "linepage",   "defvoicevol",   "defsevol",      "defmp3vol",      "orvdir",      "windowback",
    "kidokuskip",  "dsound",     "mode_saya",     "btnnowindowerase", "automode_time", "defaultspeed", "intlimit",
    "lookbackbutton", "lookbackcolor", "savename", "clickstr",     "filelog",        "labellog",    "soundpressplgin",
    "versionstr",  "effectblank", "bgalia",       "mp3fadeout",    "cdfadeout",      "spi",         "arc",
    "effect",      "transmode",  "stralias",      "killmenu",      "numalias",       "defaultfont", "selectcolor",
    "menuselectcolor", "lookbackvoice", "clickvoice", "selectvoice", "menuselectvoice", "globalon",  "effectcut",
    "humanz",      "underline",  "game",          "rlookback",     "roff",           "rmenu",       "menusetwindow",
    "linkcolor",
};

// Run-only commands.
constexpr std::string_view kRunOnlyCommands[] = {
    "bg", "ld", "cl",
    "reset",
};

void Add(CommandRegistry& registry, std::string_view name, CommandClass cls) {
  // The index entry is made before the spec is appended, while the size is still the position the
  // spec will take: 0 for the first name, 1 for the second. emplace keeps an existing entry, so a
  // name listed twice would get a second spec that the index does not reach.
  registry.index.emplace(name, static_cast<uint16_t>(registry.specs.size()));
  registry.specs.push_back(CommandSpec{name, cls, nullptr});
}

}  // namespace

void RegisterCommandNames(CommandRegistry& registry) {
  // Both containers are emptied together, because old index positions would point at the wrong
  // specs. This also drops the handlers, so binding has to come after this call.
  registry.specs.clear();
  registry.index.clear();
  for (std::string_view name : kCommonCommands) Add(registry, name, CommandClass::Common);
  for (std::string_view name : kDefineOnlyCommands) Add(registry, name, CommandClass::DefineOnly);
  for (std::string_view name : kRunOnlyCommands) Add(registry, name, CommandClass::RunOnly);
}
