// /dialog: a message box whose button goes to $@stat.
#include "core/commands.h"
#include "core/run.h"

namespace quorel {

namespace {

// The button flag from the lowest bit, an icon only for the types 2 to 9.
int StyleOfType(int16_t type) {
  int style = (type & 1) ? kBoxYesNo : kBoxOk;
  switch (type) {
    case 2: case 3: return style + kIconInformation;
    case 4: case 5: return style + kIconQuestion;
    case 6: case 7: return style + kIconExclamation;
    case 8: case 9: return style + kIconStop;
    default: return style;
  }
}

}  // namespace

void CmdDialog(Interp& in, Arg arg, int) {
  Text message = EvalText(in, arg).str();
  int16_t type = EvalInt16(in, NextArg(in));
  Text title = EvalText(in, NextArg(in)).str();
  int answer = ShowBox(in, StyleOfType(type), title, message, /*answerable=*/true);
  StoreReserved(in, kSlotStat, ScriptValue::Number(answer));
}

}  // namespace quorel
