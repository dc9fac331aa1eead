// Commands of this part that are not built yet end the run with a run-time error box.
#include "core/commands.h"

namespace quorel {

#define QUOREL_NOT_BUILT(name) \
  void name(Interp& in, Arg, int) { NotBuilt(in); }

QUOREL_NOT_BUILT(CmdLen)
QUOREL_NOT_BUILT(CmdMid)
QUOREL_NOT_BUILT(CmdInstr)
QUOREL_NOT_BUILT(CmdStr)
QUOREL_NOT_BUILT(CmdVal)
QUOREL_NOT_BUILT(CmdAsc)
QUOREL_NOT_BUILT(CmdChr)
QUOREL_NOT_BUILT(CmdLcase)
QUOREL_NOT_BUILT(CmdUcase)
QUOREL_NOT_BUILT(CmdHex)
QUOREL_NOT_BUILT(CmdRnd)
QUOREL_NOT_BUILT(CmdNtrade)
QUOREL_NOT_BUILT(CmdStrade)
QUOREL_NOT_BUILT(CmdTime)
QUOREL_NOT_BUILT(CmdDate)
QUOREL_NOT_BUILT(CmdVer)

}  // namespace quorel
