// Commands of this part that are not built yet end the run with a run-time error box.
#include "core/commands.h"

namespace quorel {

#define QUOREL_NOT_BUILT(name) \
  void name(Interp& in, Arg, int) { NotBuilt(in); }

QUOREL_NOT_BUILT(CmdScreen)
QUOREL_NOT_BUILT(CmdCls)
QUOREL_NOT_BUILT(CmdColor)
QUOREL_NOT_BUILT(CmdBcolor)
QUOREL_NOT_BUILT(CmdFont)
QUOREL_NOT_BUILT(CmdLine)
QUOREL_NOT_BUILT(CmdPset)
QUOREL_NOT_BUILT(CmdCircle)
QUOREL_NOT_BUILT(CmdPaint)
QUOREL_NOT_BUILT(CmdPoint)
QUOREL_NOT_BUILT(CmdPload)
QUOREL_NOT_BUILT(CmdCopy)
QUOREL_NOT_BUILT(CmdScopy)
QUOREL_NOT_BUILT(CmdMcopy)
QUOREL_NOT_BUILT(CmdMscopy)
QUOREL_NOT_BUILT(CmdPicsave)

}  // namespace quorel
