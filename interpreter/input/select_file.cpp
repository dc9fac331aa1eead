// /selfile: a file to open (mode 0) or to save (any other mode).
#include "core/commands.h"
#include "core/run.h"

namespace quorel {

void CmdSelfile(Interp& in, Arg arg, int) {
  Text filter = EvalText(in, NextArg(in));
  int16_t mode = EvalInt16(in, NextArg(in));
  RequireVariable(arg.Raw());
  if (filter.empty()) RaiseScriptError(u"選択するファイル形式を指定して下さい。");
  bool save = mode != 0;
  if (in.transcript)
    in.transcript->Write("filedialog", {save ? u"save" : u"open", filter, in.scriptFolder});
  Text path = in.host->FileDialog(save, filter, in.scriptFolder);
  StoreResult(in, arg.Raw(), ScriptValue::String(std::move(path)));
}

}  // namespace quorel
