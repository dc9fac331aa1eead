// /str, /val and /hex: numbers to text and back.
#include "core/commands.h"
#include "core/run.h"
#include "functions/hex_text.h"
#include "functions/signed_number.h"

namespace quorel {

void CmdStr(Interp& in, Arg arg, int) {
  double n = ValueNumber(Eval(in, NextArg(in)));
  RequireVariable(arg.Raw());
  Text digits = SignedNumberText(n);  // a few characters, held in the Text itself
  StoreBuiltText(in, arg, digits.size(), [&digits](char16_t* out) { digits.copy(out, digits.size()); });
}

void CmdVal(Interp& in, Arg arg, int) {
  int32_t n = EvalInt32(in, NextArg(in));
  RequireVariable(arg.Raw());
  StoreResult(in, arg, ScriptValue::Number(n));
}

void CmdHex(Interp& in, Arg arg, int) {
  int32_t value = EvalInt32(in, NextArg(in));
  int32_t digits = EvalInt32(in, NextArg(in));
  RequireVariable(arg.Raw());
  HexForm form = HexFormOf(value, digits);
  StoreBuiltText(in, arg, form.width, [&form](char16_t* out) { form.WriteTo(out); });
}

}  // namespace quorel
