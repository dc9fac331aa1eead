// /selfile: a file to open (mode 0) or to save (any other mode).
#include "core/commands.h"
#include "core/run.h"

namespace quorel {

namespace {

// The script's folder as it is on disk, for the dialog to start in.
Text DialogFolder(Interp& in) {
  paths::Resolver::Found folder = in.paths.ForReading(in.scriptFolder);
  if (!folder.found) return in.scriptFolder;
  Text text = paths::FromHostBytes(folder.host);
  if (text.empty() || text.back() != u'/') text += u'/';
  return text;
}

}  // namespace

void CmdSelfile(Interp& in, Arg arg, int) {
  Text filter = EvalText(in, NextArg(in)).str();
  int16_t mode = EvalInt16(in, NextArg(in));
  RequireVariable(arg.Raw());
  if (filter.empty()) RaiseScriptError(u"選択するファイル形式を指定して下さい。");
  bool save = mode != 0;
  Text folder = DialogFolder(in);
  if (in.transcript) in.transcript->Write("filedialog", {save ? u"save" : u"open", filter, folder});
  Text path = in.host->FileDialog(save, filter, folder);
  StoreResult(in, arg, ScriptValue::String(std::move(path)));
}

}  // namespace quorel
