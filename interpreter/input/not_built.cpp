// Commands of this part that are not built yet end the run with a run-time error box.
#include "core/commands.h"

namespace quorel {

#define QUOREL_NOT_BUILT(name) \
  void name(Interp& in, Arg, int) { NotBuilt(in); }

QUOREL_NOT_BUILT(CmdInkey)
QUOREL_NOT_BUILT(CmdKeyst)
QUOREL_NOT_BUILT(CmdMouse)
QUOREL_NOT_BUILT(CmdChkrect)
QUOREL_NOT_BUILT(CmdDialog)
QUOREL_NOT_BUILT(CmdInput)
QUOREL_NOT_BUILT(CmdSelfile)

}  // namespace quorel
