// Helpers that command handlers use to read their arguments and store results.
#include "core/run.h"

namespace quorel {

Arg NextArg(Interp& in) {
  const Piece& p = NextPiece(in);
  return Arg{&p.text, &p.expr};
}

ScriptValue Eval(Interp& in, Arg arg) {
  if (arg.text->size() > kMaxCompiledLength) return EvaluateOnce(in.vars, *arg.text);
  if (!*arg.compiled) *arg.compiled = CompileExpression(*arg.text);
  return Evaluate(in.vars, **arg.compiled);
}

Text EvalText(Interp& in, Arg arg) { return ValueText(Eval(in, arg)); }
int16_t EvalInt16(Interp& in, Arg arg) { return RoundToInt16(ValueNumber(Eval(in, arg))); }
int32_t EvalInt32(Interp& in, Arg arg) { return RoundToInt32(ValueNumber(Eval(in, arg))); }

void RequireVariable(const Text& raw) {
  if (raw.empty() || raw[0] != u'$') RaiseScriptError(u"変数を指定して下さい。");
}

void StoreResult(Interp& in, const Text& raw, ScriptValue value) {
  StoreValue(in.vars, raw, std::move(value), false);
}

void StoreReserved(Interp& in, int32_t slot, ScriptValue value) {
  if (!value.isString) value.number = NumberAsText(value.number);
  in.vars.Slot(slot) = std::move(value);
  if (in.vars.Watcher()) in.vars.Watcher()->Stored(in.vars.Entry(slot).name, in.vars.Slot(slot));
}

void YieldToEvents(Interp& in) {
  in.host->ProcessEvents();
  if (in.host->CloseRequested()) throw ProgramExit{0};
}

}  // namespace quorel
