// /inkey and /keyst: which key is down, and is this key down.
#include "core/commands.h"
#include "core/run.h"

namespace quorel {

namespace {

// The key numbers /inkey looks at, lowest first.
constexpr int kScannedRanges[][2] = {{1, 18}, {27, 127}, {186, 227}};

int LowestKeyDown(Interp& in) {
  for (const auto& range : kScannedRanges)
    for (int key = range[0]; key <= range[1]; ++key)
      if (in.host->KeyState(key) != 0) return key;
  return 0;
}

}  // namespace

void CmdInkey(Interp& in, Arg arg, int) {
  RequireVariable(arg.Raw());
  StoreResult(in, arg, ScriptValue::Number(LowestKeyDown(in)));
  YieldToEvents(in);
}

void CmdKeyst(Interp& in, Arg arg, int) {
  int16_t key = EvalInt16(in, NextArg(in));
  RequireVariable(arg.Raw());
  if (key < 1 || key > 255) RaiseScriptError(u"キー番号は1～255の範囲内で設定して下さい。");
  StoreResult(in, arg, ScriptValue::Number(in.host->KeyState(key) != 0 ? 1 : 0));
}

}  // namespace quorel
