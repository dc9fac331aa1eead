// /mouse and /chkrect: where the mouse was last seen over the page.
#include "core/commands.h"
#include "core/run.h"

namespace quorel {

namespace {

// a + b - 1 in 16-bit arithmetic, evaluated left to right.
int16_t LastInside(int16_t a, int16_t b) {
  int32_t sum = int32_t{a} + b;
  if (sum > INT16_MAX || sum < INT16_MIN || sum - 1 < INT16_MIN) ThrowFault(kFaultOverflow);
  return static_cast<int16_t>(sum - 1);
}

}  // namespace

void CmdMouse(Interp& in, Arg arg, int) {
  Arg second = NextArg(in);
  if (arg.Raw().empty() || arg.Raw()[0] != u'$' || second.Raw().empty() || second.Raw()[0] != u'$')
    RaiseScriptError(u"変数を指定して下さい。");
  StoreResult(in, arg, ScriptValue::Number(in.mouseX));
  StoreResult(in, second, ScriptValue::Number(in.mouseY));
}

void CmdChkrect(Interp& in, Arg arg, int) {
  int16_t x = EvalInt16(in, NextArg(in));
  int16_t y = EvalInt16(in, NextArg(in));
  int16_t w = EvalInt16(in, NextArg(in));
  int16_t h = EvalInt16(in, NextArg(in));
  RequireVariable(arg.Raw());
  // Both sums are worked out whatever the position, so either can overflow.
  int16_t right = LastInside(x, w);
  int16_t bottom = LastInside(y, h);
  bool inside = in.mouseX >= x && in.mouseX <= right && in.mouseY >= y && in.mouseY <= bottom;
  StoreResult(in, arg, ScriptValue::Number(inside ? 1 : 0));
}

}  // namespace quorel
