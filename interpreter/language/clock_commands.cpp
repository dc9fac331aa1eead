// /delay and /getms.
#include "core/commands.h"
#include "core/run.h"
#include "language/waiting.h"

namespace quorel {

// Evaluates the argument and converts it straight to an int32 millisecond count for the wait.
void CmdDelay(Interp& in, Arg arg, int) { WaitMilliseconds(in, ValueToInt32Direct(Eval(in, arg))); }

void CmdGetms(Interp& in, Arg arg, int) {
  RequireVariable(arg.Raw());
  // The host's tick count is narrowed to int32_t before it is stored.
  StoreResult(in, arg, ScriptValue::Number(static_cast<int32_t>(in.host->TickCount())));
}

}  // namespace quorel
