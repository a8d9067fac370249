// The main of every test program: the process gets its own folders before
// any test runs (see test_process.h), then GoogleTest runs the tests.
#include <gtest/gtest.h>

#include "tests/support/test_process.h"

int main(int argc, char** argv) {
  IsolateTestProcess();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
