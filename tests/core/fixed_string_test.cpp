// The in-place texts of the readers: copies and assignments carry exactly the
// text and its terminator, whatever the buffer held before.
#include "core/fixed_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FixedString, CopiesAndAssignmentsKeepTextAndTerminator) {
  struct Case {
    std::string before; // what the target held
    std::string text;   // what is copied into it
  };
  const Case cases[] = {
      {"", ""},
      {"", "abc"},
      {"ten bytes!", "ab"},
      {"ab", "ten bytes!"},
      {std::string(10, 'x'), std::string(10, 'y')},
  };
  for (const Case& c : cases) {
    FixedString<10> source;
    source.assign(c.text);
    FixedString<10> target;
    target.assign(c.before);
    target = source;
    EXPECT_EQ(target.view(), c.text) << c.before << " <- " << c.text;
    EXPECT_EQ(std::strlen(target.data), c.text.size()) << c.before << " <- " << c.text;
    const FixedString<10> copy(source);
    EXPECT_EQ(copy.view(), c.text);
    EXPECT_EQ(std::strlen(copy.data), c.text.size());
  }
  FixedString<10> self;
  self.assign("same");
  FixedString<10>& alias = self;
  self = alias;
  EXPECT_EQ(self.view(), "same");

  FixedString<10> empty; // a new one is an empty text
  EXPECT_EQ(empty.size, 0);
  EXPECT_EQ(empty.data[0], 0);
}

TEST(FixedString, PushAndAppendStopAtTheCapacity) {
  FixedString<4> s;
  s.append("ab");
  s.push('c');
  s.append("defg");
  s.push('h');
  EXPECT_EQ(s.view(), "abcd");
  EXPECT_TRUE(s.full());
  EXPECT_EQ(std::strlen(s.data), 4u);
  s.assign("z");
  EXPECT_EQ(s.view(), "z");
  EXPECT_EQ(std::strlen(s.data), 1u);
}

} // namespace
