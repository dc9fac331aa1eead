// /ntrade and /strade: two variables exchange their values through $@temp.
#include "core/commands.h"
#include "core/run.h"

namespace quorel {

namespace {

// `carry` turns each value into the form it travels in: a number or a string.
void Exchange(Interp& in, Arg first, ScriptValue (*carry)(const ScriptValue&)) {
  Arg second = NextArg(in);
  RequireVariable(second.Raw());
  RequireVariable(first.Raw());
  StoreReserved(in, kSlotTemp, carry(Eval(in, first)));
  StoreResult(in, first, carry(Eval(in, second)));
  StoreValue(in.vars, ResultTarget(second), in.vars.Slot(kSlotTemp), true);
}

ScriptValue AsNumber(const ScriptValue& v) { return ScriptValue::Number(ValueNumber(v)); }
ScriptValue AsString(const ScriptValue& v) { return v.isString ? v : ScriptValue::String(NumberText(v.number)); }

}  // namespace

void CmdNtrade(Interp& in, Arg arg, int) { Exchange(in, arg, AsNumber); }
void CmdStrade(Interp& in, Arg arg, int) { Exchange(in, arg, AsString); }

}  // namespace quorel
