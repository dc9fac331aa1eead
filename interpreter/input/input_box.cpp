// /input: a line of text from the user, or the default.
#include "core/commands.h"
#include "core/run.h"

namespace quorel {

void CmdInput(Interp& in, Arg arg, int) {
  Text prompt = EvalText(in, NextArg(in)).str();
  ScriptValue initial = Eval(in, NextArg(in));
  RequireVariable(arg.Raw());
  Text shown = ValueText(initial);
  if (in.transcript) in.transcript->Write("input", {prompt, shown});
  std::optional<Text> answer = in.host->InputBox(prompt, shown);
  // An empty answer, cancelled or not, keeps the default with its kind.
  if (answer && !answer->empty())
    StoreResult(in, arg, ScriptValue::String(std::move(*answer)));
  else
    StoreResult(in, arg, std::move(initial));
}

}  // namespace quorel
