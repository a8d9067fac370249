// The interpreter step does not allocate once the script has warmed up:
// variable reads and stores, array access, jumps, subroutines and loops.
#include <gtest/gtest.h>

// The replacements below pair malloc with free on purpose; GCC, inlining them
// at -Os, takes the pair for a new/free mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/interpreter.h"
#include "script_run.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counting replacements of the global allocation functions for this program.
// They pair malloc with free; the compiler's new/delete pairing check cannot
// see that once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(Allocation, InterpreterStepsAllocateNothingAfterWarmUp) {
  ScriptHarness h(
      "for %0=1 to 40\n"
      "gosub *sub\n"
      "if %0>=1 && %1==%0 mov $1,\"abc\" : mov $2,$1\n"
      "notif fchk \"a.bmp\" mov ?0[1],%%3 : mov3 %10,1,2,3 : movl ?0,1,%0,3\n"
      "mov %2,?0[1] : tablegoto 1,*a,*b\n"
      "*a\n*b\n"
      "next\n"
      "jumpf\n"
      "~cmp %5,$1,\"abd\" : skip 2\n"
      "mov %6,1\n"
      "for %7=1 to 3 : break : next\n"
      "goto *end\n"
      "*sub\nmov %1,%0\nreturn\n"
      "*end\n");
  Engine& engine = *h.engine;
  ArrayRecord array;
  array.number = 0;
  array.bounds = {2};
  array.elements.assign(3, 0);
  engine.vars.arrays.push_back(array);

  auto run = [&] {
    engine.script.cursor = 0;
    long steps = 0;
    while (engine.script.cursor < engine.script.length && steps < 100000) {
      InterpreterStep(engine);
      ++steps;
    }
    return steps;
  };
  const long start = allocations.load();
  run();  // the label log and the string variables take their memory here
  EXPECT_GT(allocations.load() - start, 0);  // the counter sees the warm-up's allocations
  const long before = allocations.load();
  const long steps = run();
  const long during = allocations.load() - before;
  EXPECT_GT(steps, 1000);
  EXPECT_EQ(during, 0);
  EXPECT_EQ(engine.vars.numbers[0], 41);
  EXPECT_EQ(engine.vars.numbers[2], 40);
  EXPECT_EQ(engine.vars.numbers[5], -1);
  EXPECT_EQ(engine.vars.numbers[6], 0);
  EXPECT_EQ(engine.callStack.depth, 0);
}

}  // namespace
