// /len, /mid, /instr, /lcase and /ucase: measuring, cutting, searching and case.
#include "core/commands.h"
#include "core/run.h"

namespace quorel {

void CmdLen(Interp& in, Arg arg, int) {
  Text text = EvalText(in, NextArg(in));
  RequireVariable(arg.Raw());
  int16_t length = RoundToInt16(static_cast<double>(text.size()));
  StoreResult(in, arg.Raw(), ScriptValue::Number(length));
}

void CmdMid(Interp& in, Arg arg, int) {
  Text text = EvalText(in, NextArg(in));
  int16_t start = EvalInt16(in, NextArg(in));
  int16_t count = EvalInt16(in, NextArg(in));
  RequireVariable(arg.Raw());
  if (start <= 0) RaiseScriptError(u"/mid関数の開始位置は1以上を指定して下さい。");
  if (count < 0) RaiseScriptError(u"/mid関数の指定文字数は0以上を指定して下さい。");
  size_t from = static_cast<size_t>(start - 1);
  Text part = from >= text.size() ? Text()
              : count == 0        ? text.substr(from)
                                  : text.substr(from, static_cast<size_t>(count));
  StoreResult(in, arg.Raw(), ScriptValue::String(std::move(part)));
}

void CmdInstr(Interp& in, Arg arg, int) {
  Text text = EvalText(in, NextArg(in));
  Text search = EvalText(in, NextArg(in));
  RequireVariable(arg.Raw());
  size_t found = text.empty() ? Text::npos : text.find(search);
  double position = found == Text::npos ? 0 : static_cast<double>(found) + 1;
  StoreResult(in, arg.Raw(), ScriptValue::Number(RoundToInt16(position)));
}

void CmdLcase(Interp& in, Arg arg, int) {
  Text text = EvalText(in, NextArg(in));
  RequireVariable(arg.Raw());
  StoreResult(in, arg.Raw(), ScriptValue::String(LowerCase(text)));
}

void CmdUcase(Interp& in, Arg arg, int) {
  Text text = EvalText(in, NextArg(in));
  RequireVariable(arg.Raw());
  StoreResult(in, arg.Raw(), ScriptValue::String(UpperCase(text)));
}

}  // namespace quorel
