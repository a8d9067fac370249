// The command tables and their parameter shapes: every command is listed once with a handler
// and a well-formed shape, and reading a statement through its shape ends where its handler
// stops reading.
#include "core/command_shape.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/readers.h"
#include "tests/support/game_fixture.h"

namespace {

TEST(CommandShapes, EveryTableEntryHasAHandlerAndAShapeAndTheRegistryHoldsExactlyThem) {
  CommandRegistry registry;
  BuildCommandRegistry(registry);
  std::set<std::string_view> listed;
  for (const CommandTable& table : AllCommandTables())
    for (const CommandEntry& entry : table) {
      EXPECT_TRUE(listed.insert(entry.name).second) << "listed twice: " << entry.name;
      EXPECT_NE(entry.handler, nullptr) << entry.name;
      std::string problem;
      EXPECT_TRUE(CheckShape(entry.shape, &problem)) << entry.name << ": " << problem;
      const CommandSpec* spec = FindCommand(registry, entry.name);
      ASSERT_NE(spec, nullptr) << entry.name;
      EXPECT_EQ(spec->handler, entry.handler) << entry.name;
      EXPECT_EQ(spec->shape, entry.shape) << entry.name;
      EXPECT_EQ(spec->cls, entry.cls) << entry.name;
    }
  EXPECT_EQ(listed.size(), registry.specs.size());
}

TEST(CommandShapes, MalformedShapesAreRefused) {
  for (const char* shape : {"n,[s", "n}", "(n|)", "x", "'to", "[]", "n,'',n", "(|s)"})
    EXPECT_FALSE(CheckShape(shape)) << shape;
  for (const char* shape :
       {"", "n", "^s,l{,s,l}", "(%,n|?,n|$,s)", "%=n'to'n['step'n]", "k{&k}", "p,n[,n[,s]]"})
    EXPECT_TRUE(CheckShape(shape)) << shape;
}

// Where the shape reader leaves a statement, from just after the command name; -1 when the
// text does not fit.
int32_t ShapeEnd(const ScriptHarness& h, int32_t afterName, std::string_view shape) {
  std::vector<ShapeOperand> operands;
  int32_t end = -1;
  return ReadThroughShape(h.engine->script.buffer.data(), afterName, shape, operands, end) ? end : -1;
}

// One statement for each family of commands that runs without pictures, sounds or a player: the
// handler must stop reading where the shape says the statement ends. What follows each statement
// (": ..." or a comment) is left for the next one.
TEST(CommandShapes, HandlersReadWhatTheirShapeDescribes) {
  const char* statements[] = {
      // values and variables (a numeric alias n5 = 5 and a string alias greet are defined)
      "mov %1, 5 : x",
      "mov $2 ,\"text\" ;x",
      "mov %%1 , n5",
      "mov ?0[1][%1], -3",
      "mov3 %10,1,2,3 : x",
      "mov10 %20,1,2,3,4,5,6,7,8,9,10",
      "movl ?0[1], 1, 2, 3",
      "add %1,2",
      "add $2, greet",
      "add $2, (\"file.bmp\")\"seen\" \"unseen\"",
      "add $2, [*start]\"seen\" \"unseen\"",
      "sub %1,1",
      "mul %1, %1",
      "div %1,2",
      "mod %1,3",
      "inc %1 : x",
      "dec %%1",
      "rnd %3,10",
      "rnd2 %3, 1, 6",
      "itoa $3,%1",
      "atoi %4,\"12ab\"",
      "len %4,$2",
      "mid $5,\"abcdef\",1,2",
      "cmp %6,\"a\",\"b\"",
      "date %7,%8,%9",
      "time %7,%8,%9",
      "getversion %7",
      "intlimit 30,0,10",
      "numalias late,7",
      "stralias later, \"x\"",
      "dim ?1[3]",
      // control flow that stays on the line
      "for %40 = 1 to 3 step 1 : x",
      "for %40=1 TO 3",
      "if %1 == 0 : x",
      "if %1 < 3 && %1 <> 4 : x",
      "notif %1 >= 2 & fchk \"a.bmp\" : x",
      "notif lchk *start : x",
      "texec",
      // settings of the define block
      "versionstr \"a\",\"b\"",
      "effect 10, 10, 500",
      "effect 11, 15, 400, \"mask.bmp\"",
      "effect 12, 1",
      "effectblank 200",
      "humanz 100",
      "bgalia 1,2,3,4",
      "underline 400",
      "transmode alpha",
      "transmode \"copy\"",
      "clickstr \"。」\", 2",
      "defaultspeed 10, 20, 30",
      "linkcolor 1, 2, 3",
      "selectcolor #ff0000, #00ff00",
      "clickvoice \"a.wav\", \"b.wav\"",
      "selectvoice \"a.wav\",\"b.wav\",\"c.wav\"",
      "menuselectcolor #000000,#111111,#222222",
      "menusetwindow 1,2,3,4,5,6,#ffffff",
      "menusetwindow 1,2,3,4,5,6",
      "lookbackcolor #ffff00",
      "savename \"s\",\"l\",\"n\"",
      "savenumber 12",
      "kidokumode 1",
      "defvoicevol 50",
      "mp3fadeout 100",
      "windoweffect 10, 500",
      "windoweffect 1 : x",
      "automode_time 1000",
      "shadedistance 3, -2",
      "defaultfont \"IPAGothic\"",
      // run-time settings that need no picture
      "textspeed 20",
      "autoclick 0",
      "erasetextwindow 1",
      "locate 1, 2",
      "getcursorpos %1, %2",
      "getnextline %1,%2",
      "resettimer",
      "gettimer %1",
      "getmousepos %1, %2",
      "trap off",
      "trap *start",
      "lr_trap stop",
      "trap2 resume",
      "timertrap *start, 500",
      "timertrap off",
      "saveon",
      "saveoff",
      "savefileexist %1, 3",
      "voicevol 50",
      "sevol 50",
      "mp3vol 50",
      "rmode 1",
      "btndown 1",
      "btntime 100",
      "maskbtn 0",
      "btnarea 100",
      "getbtntimer %1",
      "isdown %1",
      "getcselnum %1",
      "setcdrestorevol 30000",
      "resetcdrestorevol",
      "getcdvol %1",
      "nega 0",
      "monocro off",
      "barclear",
      "prnumclear",
      "bar 1, 50, 10, 10, 100, 10, 100, #ff0000",
      "prnum 1, 42, 10, 10, 20, 20, #ffffff",
      "lookbackon",
      "lookbackoff",
      "spstr \"\"",
      "cell 1, 0",
      "caption \"title\"",
  };
  for (const char* statement : statements) {
    ScriptHarness h(std::string("*start\n") + statement + "\n*define\n");
    Engine& engine = *h.engine;
    engine.vars.numberAliases.emplace("n5", 5);
    engine.vars.stringAliases.emplace("greet", "hello");
    ArrayRef bounds;
    bounds.count = 2;
    bounds.indices[0] = bounds.indices[1] = 2;
    DeclareArray(engine, bounds);
    engine.script.cursor = 7; // the statement's first byte
    const NameToken name = ReadNameToken(engine);
    const CommandSpec* spec = FindCommand(engine.commands, name.view());
    ASSERT_NE(spec, nullptr) << statement;
    const int32_t afterName = engine.script.cursor;
    const int32_t shapeEnd = ShapeEnd(h, afterName, spec->shape);
    try {
      spec->handler(engine);
    } catch (const ScriptError& e) {
      ADD_FAILURE() << statement << ": " << Utf8(e.message);
      continue;
    }
    EXPECT_EQ(shapeEnd, engine.script.cursor) << statement << "  (shape " << spec->shape << ")";
  }
}

TEST(CommandShapes, TextThatDoesNotFitTheShapeIsRefused) {
  struct Case {
    const char* shape;
    const char* text;
  };
  const Case cases[] = {
      {"%,n", "%1 2"},              // no comma
      {"%,n", "$1,2"},              // not a numeric variable
      {"n,n", "1,"},                // nothing after the comma
      {"s", "\"open"},              // unterminated string
      {"l", "start"},               // a label needs its '*'
      {"c", "#12345"},              // five digits
      {"n", "1234567890123456789"}, // a 19th digit
      {"k", "%1 ~ 2"},              // no comparison
      {"%=n'to'n", "%1=1 upto 3"},
      {"('off'|l)", "offer"},
  };
  for (const Case& c : cases) {
    ScriptHarness h(c.text);
    EXPECT_EQ(ShapeEnd(h, 0, c.shape), -1) << c.shape << " on " << c.text;
  }
}

TEST(CommandShapes, OptionalAndRepeatedPartsFollowTheText) {
  struct Case {
    const char* shape;
    const char* text;
    int32_t end;
  };
  const Case cases[] = {
      {"n[,n[,s]]", "1 : x", 2},
      {"n[,n[,s]]", "1,2 ,\"m\" : x", 9},
      {"n,l{,l}", "2,*a,*b,*c\n", 10},
      {"^s,l{,s,l}", "\"a\",*a,\n  \"b\",*b\n", 16},
      {"(%,n|?,n|$,s)", "?1[2],3", 7},
      {"('black'|'white'|c|s),n", "#ffffff,1", 9},
      {"('black'|'white'|c|s),n", "blackish,1", 10},
      {"p,n", "l,1", 3},
  };
  for (const Case& c : cases) {
    ScriptHarness h(c.text);
    EXPECT_EQ(ShapeEnd(h, 0, c.shape), c.end) << c.shape << " on " << c.text;
  }
}

} // namespace
