// Helpers that command handlers use to read their arguments and store results.
#include "core/run.h"

namespace quorel {

namespace {

// Texts longer than kMaxCompiledLength get no compiled form, so callers fall back to evaluating
// the raw text each time. Shorter ones are compiled on first use and kept in the argument's cache
// for later calls.
const Expr* Compiled(Arg arg) {
  if (arg.text->size() > kMaxCompiledLength) return nullptr;
  if (!*arg.compiled) *arg.compiled = CompileExpression(*arg.text);
  return arg.compiled->get();
}

}  // namespace

double EvalNumberSlow(Interp& in, Arg arg) {
  const Expr* expr = Compiled(arg);
  double n;
  // The numeric evaluator is tried first, and its result goes through NumberAsText. When it fails,
  // or there is no compiled form, the value comes from the general evaluator via ValueNumber.
  if (expr && EvaluateNumber(in.vars, *expr, n)) return NumberAsText(n);
  return ValueNumber(expr ? Evaluate(in.vars, *expr) : EvaluateOnce(in.vars, *arg.text));
}

ScriptValue Eval(Interp& in, Arg arg) {
  const Expr* expr = Compiled(arg);
  return expr ? Evaluate(in.vars, *expr) : EvaluateOnce(in.vars, *arg.text);
}

// A string value is handed on as it is; a number becomes text through NumberText.
SharedText EvalTextSlow(Interp& in, Arg arg) {
  ScriptValue v = Eval(in, arg);
  return v.isString ? std::move(v.text) : SharedText(NumberText(v.number));
}

void RequireVariable(const Text& raw) {
  // Empty text raises the error too.
  if (raw.empty() || raw[0] != u'$') RaiseScriptError(u"変数を指定して下さい。");
}

const Target& ResultTarget(Arg arg) {
  // The compiled target is built on first use and cached in the argument for later stores.
  if (!*arg.target) *arg.target = std::make_shared<const Target>(CompileTarget(*arg.text));
  return **arg.target;
}

void StoreResult(Interp& in, Arg result, ScriptValue value) {
  StoreValue(in.vars, ResultTarget(result), std::move(value), false);
}

void StoreReserved(Interp& in, int32_t slot, ScriptValue value) {
  // A number goes through NumberAsText before it is stored. The watcher, if one is set, then sees
  // the slot's name and its new content.
  if (!value.isString) value.number = NumberAsText(value.number);
  in.vars.Set(slot, std::move(value));
  if (in.vars.Watcher()) in.vars.Watcher()->Stored(in.vars.Entry(slot).name, in.vars.Slot(slot));
}

void YieldToEvents(Interp& in) {
  in.host->ProcessEvents();
  // Events are processed before the close check, so a close request made during them ends the
  // program with exit 0.
  if (in.host->CloseRequested()) throw ProgramExit{0};
}

}  // namespace quorel
