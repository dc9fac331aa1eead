// /screen and /cls.
#include "core/commands.h"
#include "core/run.h"
#include "graphics/page_rule.h"
#include "graphics/pages.h"

namespace quorel {

namespace {

[[noreturn]] void CannotMakePage(int width, int height) {
  ThrowFault(kFaultPlatform, u"ページの画像を作成できません。(" + DecimalText(width) + u"×" +
                                 DecimalText(height) + u"ピクセル、1ページの上限は" +
                                 DecimalText(Pages::kMaxPixels) + u"ピクセル)");
}

}  // namespace

void CmdScreen(Interp& in, Arg arg, int) {
  int16_t page = EvalInt16(in, arg);
  int16_t width = EvalInt16(in, NextArg(in));
  int16_t height = EvalInt16(in, NextArg(in));
  CheckPage(page);
  // The page is checked before width and height, so a bad page is reported first.
  if (width <= 0) RaiseScriptError(u"スクリーンの幅は1以上を指定して下さい。");
  if (height <= 0) RaiseScriptError(u"スクリーンの高さは1以上を指定して下さい。");
  Pages& pages = PagesOf(in);
  // The fault message names the asked-for size and the per-page pixel cap.
  if (!pages.Resize(page, width, height)) CannotMakePage(width, height);
  pages.Refresh(page);
  // Control is yielded so that the window can handle the repaint and any resize.
  YieldToEvents(in);
}

void CmdCls(Interp& in, Arg, int) {
  // Only page 0 is cleared, whatever arguments were given. Clear also moves the print position to
  // (0, 0).
  PagesOf(in).Clear(0);
  YieldToEvents(in);
}

}  // namespace quorel
