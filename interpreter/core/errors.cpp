// The script error box and the run-time error box.
#include "core/run.h"

namespace quorel {

// Never returns: the message leaves in a ScriptErrorRaised for whatever catches it.
void RaiseScriptError(Text message) { throw ScriptErrorRaised{std::move(message)}; }

int32_t ShownLine(const Interp& in) {
  int32_t line = in.sourceLine;
  if (in.pieceCursor >= 1 && in.PieceAt(in.pieceCursor).lineEnd) --line;
  return line;
}

// The box's lines are separated by a lone CR.
Text ScriptErrorText(const Interp& in, const Text& message) {
  Text text = u"実行中スクリプトファイル名：" + in.scriptPath;
  text += u"\r実行中の場所：" + DecimalText(ShownLine(in)) + u"行目";
  text += u"\r実行中の命令：" + Text(in.currentCommand);
  text += u"\rエラーの内容：" + message;
  text += u"\r\rスクリプトファイルを調べて下さい。強制終了します。";
  return text;
}

Text RuntimeErrorTitle(const RuntimeFault& fault) { return u"エラー " + DecimalText(fault.number); }

// Unlike the script error box, these lines are separated by CR LF.
Text RuntimeErrorText(const Interp& in, const RuntimeFault& fault) {
  Text text = fault.description;
  text += u"\r\nファイル: " + in.scriptPath;
  text += u"\r\n発生場所: " + DecimalText(ShownLine(in)) + u"行目";
  text += u"\r\n発生文: " + Text(in.CurrentStatementText());
  return text;
}

// Writes the box to the transcript before the host shows it, then returns the host's button
// answer.
int ShowBox(Interp& in, int style, const Text& title, const Text& text, bool answerable) {
  if (in.transcript) in.transcript->Write("box", {DecimalText(style), title, text});
  return in.host->MessageBox(style, title, text, answerable);
}

}  // namespace quorel
