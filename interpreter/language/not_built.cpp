// Commands of this part that are not built yet end the run with a run-time error box.
#include "core/commands.h"

namespace quorel {

#define QUOREL_NOT_BUILT(name) \
  void name(Interp& in, Arg, int) { NotBuilt(in); }

QUOREL_NOT_BUILT(CmdExit)
QUOREL_NOT_BUILT(CmdGo)
QUOREL_NOT_BUILT(CmdDelay)
QUOREL_NOT_BUILT(CmdGosub)
QUOREL_NOT_BUILT(CmdRet)
QUOREL_NOT_BUILT(CmdIf)
QUOREL_NOT_BUILT(CmdRepeat)
QUOREL_NOT_BUILT(CmdLoop)
QUOREL_NOT_BUILT(CmdLink)
QUOREL_NOT_BUILT(CmdRetlnk)
QUOREL_NOT_BUILT(CmdGetms)

}  // namespace quorel
