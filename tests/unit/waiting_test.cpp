/*
 * Tests WaitMilliseconds and the date and time commands against a fake host whose clock moves only
 * inside WaitForEvents. Each wait advances the clock by at most step milliseconds and counts
 * itself, and the wait numbered closeAtWait raises the close request. Each test sets these fields
 * before calling into the interpreter.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/commands.h"
#include "core/faults.h"
#include "language/waiting.h"
#include "script_runner.h"

namespace quorel {
namespace {

// A host whose clock moves only while the program waits on its events.
class ClockHost : public Host {
 public:
  void SetCaption(const Text&) override {}
  int MessageBox(int, const Text&, const Text&, bool) override { return kAnswerOk; }
  std::optional<Text> InputBox(const Text&, const Text&) override { return std::nullopt; }
  Text FileDialog(bool, const Text&, const Text&) override { return {}; }
  void ProcessEvents() override {}
  void WaitForEvents(int ms) override {
    ++waits;
    // The clock moves by the request or by step, whichever is smaller, so a long wait needs many
    // calls: with step 7, a request of 100 moves it only 7.
    now += static_cast<uint32_t>(ms < step ? ms : step);
    if (waits == closeAtWait) closed = true;
  }
  bool CloseRequested() const override { return closed; }
  uint32_t TickCount() override { return now; }
  uint16_t KeyState(int) override { return 0; }
  std::time_t CalendarTime() override { return calendar; }

  uint32_t now = 0;
  int step = 7;  // the most one wait advances the clock
  int waits = 0;
  int closeAtWait = -1;
  bool closed = false;
  std::time_t calendar = 0;
};

class Waiting : public ::testing::Test {
 protected:
  void SetUp() override { in.host = &host; }
  ClockHost host;
  Interp in;
};

TEST_F(Waiting, EndsAfterTheRequestedTimeAcrossTheClockWrap) {
  // The elapsed time is an unsigned difference, so wrapping still counts: 0xFFFFFFF0 plus 100
  // wraps to 0x54, and 0x54 minus 0xFFFFFFF0 is 100.
  for (uint32_t start : {0u, 0x7FFFFFF0u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
    host.now = start;
    WaitMilliseconds(in, 100);
    EXPECT_EQ(host.now - start, 100u) << start;
  }
}

TEST_F(Waiting, NothingOrLessReturnsWithoutHandlingEvents) {
  for (int32_t ms : {0, -5, INT32_MIN}) WaitMilliseconds(in, ms);
  EXPECT_EQ(host.waits, 0);
  EXPECT_EQ(host.now, 0u);
}

TEST_F(Waiting, ClosingTheWindowEndsTheProgramAtOnce) {
  // The third wait sets closed, so exactly three waits may run before ProgramExit with status 0.
  host.closeAtWait = 3;
  try {
    WaitMilliseconds(in, 1000000);
    FAIL() << "the wait went on after the window was closed";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(host.waits, 3);
}

TEST_F(Waiting, TheLongestWaitEnds) {
  // A step of 2^30 lets INT32_MAX finish in a few waits, starting just below the wrap.
  host.step = 1 << 30;
  host.now = 0xFFFFFF00u;
  WaitMilliseconds(in, INT32_MAX);
  EXPECT_EQ(host.now - 0xFFFFFF00u, static_cast<uint32_t>(INT32_MAX));
}

TEST_F(Waiting, DateAndTimeReadTheHostsCalendar) {
  // Fixing the zone to UTC makes the expected text independent of the machine's zone.
  setenv("TZ", "UTC", 1);
  tzset();
  host.calendar = 1700000000;  // 2023-11-14 22:13:20 UTC
  static const CommandEntry kClockCommands[] = {{u"/date", CmdDate, 0}, {u"/time", CmdTime, 0}};
  in.commands = kClockCommands;
  testing::Outcome o = testing::RunBytes(in, "/date $d\r\n/time $t\r\n");
  ASSERT_EQ(o.kind, testing::Outcome::kEnded) << testing::Utf8(o.boxText);
  EXPECT_EQ(testing::Value(in, u"$d").text.str(), u"23/11/14");
  EXPECT_EQ(testing::Value(in, u"$t").text.str(), u"22:13:20");
}

}  // namespace
}  // namespace quorel
