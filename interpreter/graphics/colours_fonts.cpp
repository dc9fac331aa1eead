// /color, /bcolor and /font: page 0's fore colour, background colour and font.
#include "core/commands.h"
#include "core/run.h"
#include "graphics/page_rule.h"
#include "graphics/pages.h"

namespace quorel {

namespace {

// The largest font size in points that a page accepts, and the fault for a larger one.
constexpr int kMaxPoints = 2160;
constexpr int kFaultInvalidProperty = 380;

// Arguments are read in red, green, blue order, each a 16-bit value checked to lie in 0 to 255.
// Red takes the low byte, green the next and blue bits 16 to 23, so (255, 128, 0) packs to
// 0x0080FF.
Colour ReadColour(Interp& in, Arg arg) {
  int16_t red = EvalInt16(in, arg);
  int16_t green = EvalInt16(in, NextArg(in));
  int16_t blue = EvalInt16(in, NextArg(in));
  if (red < 0 || red > 255) RaiseScriptError(u"赤成分が0～255の範囲外です。");
  if (green < 0 || green > 255) RaiseScriptError(u"緑成分が0～255の範囲外です。");
  if (blue < 0 || blue > 255) RaiseScriptError(u"青成分が0～255の範囲外です。");
  return static_cast<Colour>(red) | (static_cast<Colour>(green) << 8) |
         (static_cast<Colour>(blue) << 16);
}

}  // namespace

// Only records the colour on page 0; nothing is redrawn.
void CmdColor(Interp& in, Arg arg, int) { PagesOf(in).State(0).fore = ReadColour(in, arg); }

// Also fills the whole of page 0 with the colour, erasing what was drawn, and marks the full
// bounds as touched.
void CmdBcolor(Interp& in, Arg arg, int) {
  Colour colour = ReadColour(in, arg);
  Pages& pages = PagesOf(in);
  pages.State(0).back = colour;
  pages.ImageOf(0).Fill(ToPixel(colour));
  pages.Touched(0, pages.ImageOf(0).Bounds());
}

void CmdFont(Interp& in, Arg arg, int) {
  // All three arguments are evaluated before any of them is checked.
  Text face = EvalText(in, arg).str();
  int16_t points = EvalInt16(in, NextArg(in));
  int16_t style = EvalInt16(in, NextArg(in));
  if (points < 1) RaiseScriptError(u"フォントサイズは1以上を指定して下さい。");
  if (style < 0 || style > 3) RaiseScriptError(u"フォントの形式は0～3の範囲内で指定して下さい。");
  // An oversize font raises a fault with a code, unlike the script errors for a size below 1 or a
  // bad style.
  if (points > kMaxPoints) ThrowFault(kFaultInvalidProperty, u"プロパティの値が不正です。(フォントサイズは" +
                                          DecimalText(kMaxPoints) + u"ポイントまでです)");
  PageState& zero = PagesOf(in).State(0);
  zero.face = face;
  zero.points = points;
  // Bit 0 of style is bold and bit 1 italic, so 3 gives both.
  zero.bold = (style & 1) != 0;
  zero.italic = (style & 2) != 0;
}

}  // namespace quorel
