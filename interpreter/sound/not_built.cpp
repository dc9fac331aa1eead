// Commands of this part that are not built yet end the run with a run-time error box.
#include "core/commands.h"

namespace quorel {

#define QUOREL_NOT_BUILT(name) \
  void name(Interp& in, Arg, int) { NotBuilt(in); }

QUOREL_NOT_BUILT(CmdMusic)
QUOREL_NOT_BUILT(CmdSe)

}  // namespace quorel
