// /len, /mid, /instr, /lcase and /ucase: measuring, cutting, searching and case.
// The texts are read where they are held; a string result is written once, straight
// into its variable. Each handler keeps its operand's value while it writes, so a
// result that goes into the variable it reads from gets room of its own.
#include <algorithm>

#include "core/commands.h"
#include "core/run.h"

namespace quorel {

void CmdLen(Interp& in, Arg arg, int) {
  SharedText text = EvalText(in, NextArg(in));
  RequireVariable(arg.Raw());
  int16_t length = RoundToInt16(static_cast<double>(text.size()));
  StoreResult(in, arg, ScriptValue::Number(length));
}

void CmdMid(Interp& in, Arg arg, int) {
  SharedText text = EvalText(in, NextArg(in));
  int16_t start = EvalInt16(in, NextArg(in));
  int16_t count = EvalInt16(in, NextArg(in));
  RequireVariable(arg.Raw());
  if (start <= 0) RaiseScriptError(u"/mid関数の開始位置は1以上を指定して下さい。");
  if (count < 0) RaiseScriptError(u"/mid関数の指定文字数は0以上を指定して下さい。");
  size_t from = static_cast<size_t>(start - 1);
  TextView whole = text;
  TextView part = from >= whole.size() ? TextView()
                  : count == 0         ? whole.substr(from)
                                       : whole.substr(from, static_cast<size_t>(count));
  StoreBuiltText(in, arg, part.size(), [part](char16_t* out) { std::copy(part.begin(), part.end(), out); });
}

void CmdInstr(Interp& in, Arg arg, int) {
  SharedText text = EvalText(in, NextArg(in));
  SharedText search = EvalText(in, NextArg(in));
  RequireVariable(arg.Raw());
  size_t found = text.empty() ? TextView::npos : text.view().find(search.view());
  double position = found == TextView::npos ? 0 : static_cast<double>(found) + 1;
  StoreResult(in, arg, ScriptValue::Number(RoundToInt16(position)));
}

void CmdLcase(Interp& in, Arg arg, int) {
  SharedText text = EvalText(in, NextArg(in));
  RequireVariable(arg.Raw());
  StoreBuiltText(in, arg, text.size(), [&text](char16_t* out) { LowerCaseInto(text, out); });
}

void CmdUcase(Interp& in, Arg arg, int) {
  SharedText text = EvalText(in, NextArg(in));
  RequireVariable(arg.Raw());
  StoreBuiltText(in, arg, text.size(), [&text](char16_t* out) { UpperCaseInto(text, out); });
}

}  // namespace quorel
