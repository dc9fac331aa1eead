// Handing control to another script file and back: /link and /retlnk.
#include "core/commands.h"
#include "core/run.h"

namespace quorel {

void CmdLink(Interp& in, Arg arg, int) {
  Text path = EvalText(in, arg).str();
  if (static_cast<int>(in.linkStack.size()) >= kMaxLinkDepth)
    RaiseScriptError(u"連結するファイルが多すぎます。\r連結できるファイルの最大数は" +
                     DecimalText(kMaxLinkDepth) + u"です。");
  in.linkStack.push_back({in.pieceCursor, in.sourceLine, in.scriptPath});
  in.scriptPath = std::move(path);
  // The system reads a file name only up to a NUL character: such a path names no file.
  if (in.scriptPath.find(u'\0') != Text::npos) ThrowFault(kFaultFileNotFound);
  LoadScript(in);  // replaces the pieces: the argument is gone from here on
}

void CmdRetlnk(Interp& in, Arg, int) {
  if (in.linkStack.empty()) RaiseScriptError(u"連結しているファイルは存在しません。");
  in.scriptPath = in.linkStack.back().path;
  LoadScript(in);
  const LinkEntry& back = in.linkStack.back();
  in.pieceCursor = back.cursor;
  in.sourceLine = back.line;
  in.linkStack.pop_back();
}

}  // namespace quorel
