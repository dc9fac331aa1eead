// /locate, /msg, /print and /title.
#include "core/commands.h"
#include "core/run.h"
#include "graphics/page_rule.h"
#include "graphics/pages.h"

namespace quorel {

namespace {

// The text a value prints as: a string itself, read in place; a number with a blank
// where its minus sign would be, written into `number`.
TextView PrintedText(const ScriptValue& v, Text& number) {
  // A string is returned as its own text, and `number` is left untouched.
  if (v.isString) return v.text;
  number = NumberText(v.number);
  // If NumberText gives "5", this prints " 5", while a leading "-" is kept, so 5 and -5 take the
  // same width.
  if (number[0] != u'-') number.insert(0, 1, u' ');
  return number;
}

void PrintValue(Interp& in, int page, const ScriptValue& value) {
  Pages& pages = PagesOf(in);
  const PageState& st = pages.State(page);
  Text number;
  TextView text = PrintedText(value, number);
  // The transcript records the print position as it stands before PrintText is called.
  if (in.transcript)
    in.transcript->Write("text", {DecimalText(page), DecimalText(st.printX),
                                  DecimalText(st.printY), Text(text)});
  pages.PrintText(page, text);
}

}  // namespace

void CheckPage(int32_t page) {
  // Only pages 0 to 7 are accepted; any other page ends the script with a script error.
  if (page < 0 || page > 7) RaiseScriptError(u"ページ番号が0～7の範囲外です。");
}

Pages& PagesOf(Interp& in) { return *in.pages; }

void CmdLocate(Interp& in, Arg arg, int) {
  int16_t x = EvalInt16(in, arg);
  int16_t y = EvalInt16(in, NextArg(in));
  // /locate changes only page 0's print position.
  PageState& st = PagesOf(in).State(0);
  st.printX = x;
  st.printY = y;
}

void CmdMsg(Interp& in, Arg arg, int) {
  ScriptValue value = Eval(in, arg);
  PrintValue(in, 0, value);
  // /msg refreshes page 0 after printing, while /print makes no Refresh call.
  PagesOf(in).Refresh(0);
}

void CmdPrint(Interp& in, Arg arg, int) {
  int16_t page = EvalInt16(in, arg);
  int16_t x = EvalInt16(in, NextArg(in));
  int16_t y = EvalInt16(in, NextArg(in));
  ScriptValue value = Eval(in, NextArg(in));
  // All four arguments are evaluated before the page is checked, so an argument's own error is
  // raised first.
  CheckPage(page);
  Pages& pages = PagesOf(in);
  const PageState& zero = pages.State(0);
  PageState& target = pages.State(page);
  // The target page takes page 0's face, size, style and colour, so /print uses the font settings
  // made for page 0.
  target.face = zero.face;
  target.points = zero.points;
  target.bold = zero.bold;
  target.italic = zero.italic;
  target.fore = zero.fore;
  target.printX = x;
  target.printY = y;
  PrintValue(in, page, value);
}

void CmdTitle(Interp& in, Arg arg, int) {
  Text caption = EvalText(in, arg).str();
  if (in.transcript) in.transcript->Write("title", {caption});
  in.host->SetCaption(caption);
}

}  // namespace quorel
