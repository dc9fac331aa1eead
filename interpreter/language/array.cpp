// /array name, count: declares an array of count elements, all the number 0.
#include "core/commands.h"
#include "core/run.h"

namespace quorel {

void CmdArray(Interp& in, Arg arg, int) {
  Text name = LowerCase(StripSpaces(arg.Raw()));
  if (name.empty() || name[0] != u'$') name.insert(0, 1, u'$');
  if (in.vars.FindVariable(name + u"[0]") > 0)
    RaiseScriptError(u"配列変数" + name + u"は、すでに宣言されています。");
  int32_t count = EvalInt32(in, NextArg(in));
  if (count <= 0) RaiseScriptError(u"配列変数の個数には1以上の数を指定して下さい。");
  // Slots are handed out one by one; the table never grows past its last slot.
  if (static_cast<int64_t>(in.vars.SlotCount()) + count > kMaxSlots) {
    in.vars.SetSlotCount(in.vars.SlotCount() + 1);
    in.vars.DeclareVariable(name, count);
    RaiseScriptError(u"変数用領域の容量オーバーです。");
  }
  in.vars.SetSlotCount(in.vars.SlotCount() + 1);
  in.vars.DeclareVariable(name, count);
  in.vars.Set(in.vars.SlotCount(), ScriptValue{});
  for (int32_t e = 1; e < count; ++e) {
    in.vars.SetSlotCount(in.vars.SlotCount() + 1);
    in.vars.Set(in.vars.SlotCount(), ScriptValue{});
  }
}

}  // namespace quorel
