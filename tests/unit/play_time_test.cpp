// The play clock's text and the lines of the times file.
#include <gtest/gtest.h>

#include "library/library.h"

using namespace qv;

TEST(PlayTime, TheClockShowsMinutesAndSecondsThenHours) {
  const struct {
    long long ms;
    const char* text;
  } cases[] = {
      {0, "0:00"},           {999, "0:00"},          {1000, "0:01"},
      {59999, "0:59"},       {60000, "1:00"},        {754000, "12:34"},
      {3599999, "59:59"},    {3600000, "1:00:00"},   {3661000, "1:01:01"},
      {36061000, "10:01:01"}, {360000000000LL, "100000:00:00"},
      {-5000, "0:00"},  // never shown, but never "-0:05" either
  };
  for (const auto& c : cases) EXPECT_EQ(time_text(c.ms), c.text) << c.ms;
}

TEST(PlayTime, TheClocksTextFitsTheRoomItIsGiven) {
  char buf[5] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(time_chars(3661000, buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "1:01");
  EXPECT_EQ(time_chars(3661000, buf, 0), 0u);
}

TEST(PlayTime, TimesFileLinesAreReadOrPassedOver) {
  const struct {
    const char* line;
    bool ok;
    const char* name;
    long long time, best;
  } cases[] = {
      {"0150chameleon 754000 602000", true, "0150chameleon", 754000, 602000},
      {"0150chameleon 754000 -", true, "0150chameleon", 754000, -1},
      {"my photo 1000 -", true, "my photo", 1000, -1},  // a name may have blanks
      {"a 0 0", true, "a", 0, 0},
      {"", false, "", 0, 0},
      {"garbage", false, "", 0, 0},
      {"a 1000", false, "", 0, 0},
      {" 1000 -", false, "", 0, 0},          // no name
      {"a -1000 -", false, "", 0, 0},        // a time is never negative
      {"a 1000 -5", false, "", 0, 0},
      {"a 10x0 -", false, "", 0, 0},
      {"a 1000 best", false, "", 0, 0},
      {"a 1000 - ", false, "", 0, 0},        // trailing blank: no best
      {"../a 1000 -", false, "", 0, 0},      // a name is never a path
      {"a/b 1000 -", false, "", 0, 0},
      {".. 1000 -", false, "", 0, 0},
      {"a 9999999999999999999 -", false, "", 0, 0},  // past any clock, and past long long
  };
  for (const auto& c : cases) {
    std::string name = "untouched";
    kept_time t;
    EXPECT_EQ(time_line_read(c.line, name, t), c.ok) << '"' << c.line << '"';
    if (!c.ok) {
      EXPECT_EQ(name, "untouched") << c.line;
      continue;
    }
    EXPECT_EQ(name, c.name) << c.line;
    EXPECT_EQ(t.time, c.time) << c.line;
    EXPECT_EQ(t.best, c.best) << c.line;
  }
}
