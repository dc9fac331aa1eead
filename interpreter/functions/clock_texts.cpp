// /time, /date and /ver.
#include "functions/clock_texts.h"

#include "core/commands.h"
#include "core/run.h"

namespace quorel {

namespace {

// The last two decimal digits, with a leading zero.
Text TwoDigits(int n) {
  // The result is kept in 0..99 even for a negative n: 2024 gives 24, and -5 gives 95.
  int last = (n % 100 + 100) % 100;
  return Text{static_cast<char16_t>(u'0' + last / 10), static_cast<char16_t>(u'0' + last % 10)};
}

std::tm LocalNow(Interp& in) {
  // Uses the host's clock when a host is set, else the system clock; either way the time is broken
  // down in local time.
  std::time_t now = in.host ? in.host->CalendarTime() : std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

}  // namespace

Text TimeText(const std::tm& t) {
  return TwoDigits(t.tm_hour) + u":" + TwoDigits(t.tm_min) + u":" + TwoDigits(t.tm_sec);
}

Text DateText(const std::tm& t) {
  // A year is shown by its last two digits, so 2024 gives "24"; tm_mon counts from 0, so one is
  // added to it.
  return TwoDigits(t.tm_year + 1900) + u"/" + TwoDigits(t.tm_mon + 1) + u"/" + TwoDigits(t.tm_mday);
}

void CmdTime(Interp& in, Arg arg, int) {
  // The result argument is checked before the clock is read.
  RequireVariable(arg.Raw());
  StoreResult(in, arg, ScriptValue::String(TimeText(LocalNow(in))));
}

void CmdDate(Interp& in, Arg arg, int) {
  RequireVariable(arg.Raw());
  StoreResult(in, arg, ScriptValue::String(DateText(LocalNow(in))));
}

void CmdVer(Interp& in, Arg arg, int) {
  RequireVariable(arg.Raw());
  StoreResult(in, arg, ScriptValue::String(kVersionText));
}

}  // namespace quorel
