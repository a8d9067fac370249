// Every command of the script language with its class. Handlers are bound by
// the subsystems that implement them.
#include "core/commands.h"

namespace {

// Fills a CommandRegistry from three constant tables, one for each class, so the table a name
// stands in decides its class. RegisterCommandNames empties the registry and walks the tables in
// order, while Add appends a spec without a handler and stores its slot in the index under the
// name. The index thus leads from a name to a position in specs, and the two must change together.
// Handlers have to be bound after this step, since a new registration drops the earlier specs
// along with them.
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

// These names follow the common ones in specs: with 65 common names in slots 0 to 64, the first
// one here, noloaderror, lands in slot 65. A name added to the common table moves all of these by
// one, so a slot number is no lasting identity for a command.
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
    "linkcolor",   "rollbackpages",
};

// Run-only commands, grouped by the subsystem that implements them.
constexpr std::string_view kRunOnlyCommands[] = {
    // control flow
    "reset",
    // background, standing pictures, effects
    "bg", "ld", "cl", "tal", "print",
    // sprites
    "lsp", "lsph", "csp", "vsp", "cell", "msp", "amsp", "spstr", "allsphide", "allspresume", "spwait",
    // screen filters and picture commands
    "monocro", "nega", "bar", "barclear", "prnum", "prnumclear", "quake", "quakex", "quakey", "yugami",
    "flushout", "repaint", "ofscpy", "blt",
    // text window
    "setwindow", "setwindow2", "textoff", "texton", "textclear", "erasetextwindow", "textmode", "locate",
    "puttext", "br", "getcursorpos", "getnextline",
    // text display
    "textspeed", "autoclick", "setcursor", "abssetcursor", "textcommit", "lookbackon", "lookbackoff",
    "lookbackflush", "ispage",
    // choices
    "select", "selgosub", "selnum", "csel", "getcselnum", "cselgoto", "cselbtn",
    // buttons
    "btndef", "btn", "spbtn", "spbtn2", "cellcheckspbtn", "exbtn", "exbtn_d", "delbtn", "btncancel", "maskbtn",
    "btnarea", "btndown", "btntime", "btntimer", "btnwait", "btnwait2", "textbtnwait", "selectbtnwait",
    "tbtnwait", "getbtntimer", "isdown",
    // waits, timers, clicks, traps
    "wait", "delay", "resettimer", "waittimer", "gettimer", "click", "clickpos", "getmousepos", "trap",
    "lr_trap", "trap2", "lr_trap2", "timertrap", "skipoff",
    // input dialogs
    "inputstr", "input", "inputnum",
    // saves
    "savegame", "loadgame", "saveon", "saveoff", "savefileexist", "rollbackoff", "rollbackon",
    // menu bar
    "menu_full", "menu_window", "menu_click_page", "menu_click_def", "menu_automode", "menu_dwavvol",
    // right-click menu and system calls
    "rmode", "systemcall",
    // music
    "play", "playonce", "playstop", "stop", "mp3", "bgmonce", "mp3save", "bgmsave", "mp3loop", "bgm",
    // sound effects and voices
    "dwave", "dwaveloop", "dwaveload", "dwaveplay", "dwaveplayloop", "dwavestop", "wave", "waveloop",
    "wavestop",
    // volumes
    "voicevol", "sevol", "mp3vol", "voltest",
    // video
    "avi", "mpegplay", "ie",
};

// Appends a spec whatever the registry already holds, so a name listed twice would get two specs;
// keep each name in one table. The view passed in points at a string literal, which lives as long
// as the program.
void Add(CommandRegistry& registry, std::string_view name, CommandClass cls) {
  // The size is read before the push_back below, which makes it the slot the new spec takes:
  // getversion finds specs empty and gets 0, grptest gets 1. With the two lines swapped, every
  // index would be one too high. The cast holds slots up to 65535.
  registry.index.emplace(name, static_cast<uint16_t>(registry.specs.size()));
  registry.specs.push_back(CommandSpec{name, cls, nullptr});
}

}  // namespace

void RegisterCommandNames(CommandRegistry& registry) {
  // Both containers are emptied because Add numbers a spec by the size of specs: with the old ones
  // left in place, a second call would append every command again behind the first set.
  registry.specs.clear();
  registry.index.clear();
  for (std::string_view name : kCommonCommands) Add(registry, name, CommandClass::Common);
  for (std::string_view name : kDefineOnlyCommands) Add(registry, name, CommandClass::DefineOnly);
  for (std::string_view name : kRunOnlyCommands) Add(registry, name, CommandClass::RunOnly);
}
