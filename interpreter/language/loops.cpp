// Counted loops: /repeat and /loop.
#include "core/commands.h"
#include "core/run.h"
#include "language/loops.h"
#include "language/statement_cache.h"

namespace quorel {

namespace {

using CounterForm = std::shared_ptr<const Target>;

// The counter is read where /repeat and /loop write it: the variable the counter text
// names up to its first "=", as CompileTarget cuts it. Read whole, a counter such as
// "$=>i" would name a variable that nothing writes, and /loop would never end.
int32_t CounterValue(const Interp& in, const LoopEntry& loop) {
  const Target& t = *loop.target;
  if (!t.element && t.slot != 0) return ValueToInt32Direct(in.vars.Slot(t.slot));
  TextView named = TextView(loop.counter).substr(0, loop.counter.find(u'='));
  return ValueToInt32Direct(ReadVariable(in.vars, LowerCase(StripSpaces(named))));
}

}  // namespace

void CmdRepeat(Interp& in, Arg arg, int) {
  int32_t start = EvalInt32(in, NextArg(in));
  int32_t end = EvalInt32(in, NextArg(in));
  RequireVariable(arg.Raw());
  if (static_cast<int>(in.loopStack.size()) >= kMaxLoopDepth)
    RaiseScriptError(u"ループの構造が深すぎます。\rループの構造は最大" + DecimalText(kMaxLoopDepth) +
                     u"階層です。");
  std::shared_ptr<const void> keep;
  const CounterForm& counter = CachedForm<CounterForm>(in, arg, keep, [](const Text& raw) {
    return std::make_shared<const Target>(CompileTarget(raw));
  });
  in.loopStack.push_back({in.pieceCursor, in.sourceLine, arg.Raw(), end, counter});
  StoreValue(in.vars, *counter, ScriptValue::Number(start), false);
  const Target& t = *counter;
  if (!t.element && !t.reservedName) in.loopStack.back().slot = t.slot ? t.slot : in.vars.FindPlain(t.name);
}

void CmdLoop(Interp& in, Arg, int) {
  if (in.loopStack.empty()) RaiseScriptError(u"ループが指定されていません。");
  if (!in.vars.Watcher() && LoopOnWholeCounter(in, in.pieceCursor, in.sourceLine)) return;
  const LoopEntry& loop = in.loopStack.back();
  int32_t counter = CounterValue(in, loop);
  if (counter < loop.end) {
    in.sourceLine = loop.line;
    const Target& t = *loop.target;
    if (!t.element && t.slot != 0 && !t.reservedName && !in.vars.Slot(t.slot).isString && !in.vars.Watcher()) {
      in.vars.SetNumber(t.slot, counter + 1.0);
    } else {
      StoreValue(in.vars, t, ScriptValue::Number(counter + 1.0), false);
    }
    in.pieceCursor = loop.cursor;
  } else {
    in.loopStack.pop_back();
  }
}

}  // namespace quorel
