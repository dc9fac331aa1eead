// /asc and /chr: a character's code and the character of a code.
#include "core/commands.h"
#include "core/run.h"
#include "functions/char_codes.h"

namespace quorel {

void CmdAsc(Interp& in, Arg arg, int) {
  SharedText text = EvalText(in, NextArg(in));
  RequireVariable(arg.Raw());
  if (text.empty()) ThrowFault(kFaultInvalidArgument);
  StoreResult(in, arg, ScriptValue::Number(CodeOfChar(text[0])));
}

void CmdChr(Interp& in, Arg arg, int) {
  int32_t code = ValueToInt32Direct(Eval(in, NextArg(in)));
  RequireVariable(arg.Raw());
  char16_t c = CharOfCode(code);
  StoreBuiltText(in, arg, 1, [c](char16_t* out) { *out = c; });
}

}  // namespace quorel
