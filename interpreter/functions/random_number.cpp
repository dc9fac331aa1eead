// /rnd: a random whole number from a range.
#include <cmath>
#include <utility>

#include "core/commands.h"
#include "core/run.h"

namespace quorel {

void CmdRnd(Interp& in, Arg arg, int) {
  int32_t a = EvalInt32(in, NextArg(in));
  int32_t b = EvalInt32(in, NextArg(in));
  RequireVariable(arg.Raw());
  if (a > b) std::swap(a, b);
  double r = in.NextRandom();
  // The count of numbers in the range is a signed 32-bit number.
  int64_t count = static_cast<int64_t>(b) - a + 1;
  if (count > INT32_MAX) ThrowFault(kFaultOverflow);
  double drawn = std::floor(r * static_cast<double>(count)) + a;
  StoreResult(in, arg, ScriptValue::Number(RoundToInt32(drawn)));
}

}  // namespace quorel
