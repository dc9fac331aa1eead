// TEMPORARY: stands in for the graphics and sound commands until the engine's
// graphics and sound build without Qt and SDL. Each skips its argument pieces.
#include "core/arity.h"
#include "core/commands.h"
#include "core/run.h"
#include "sound/music.h"
#include "graphics/screen_reset.h"

namespace quorel {

namespace {
void SkipArguments(Interp& in) {
  for (int i = FurtherArguments(in.currentCommand); i > 0; --i) NextPiece(in);
}
}  // namespace

#define QUOREL_STAND_IN(name) \
  void name(Interp& in, Arg, int) { SkipArguments(in); }
QUOREL_STAND_IN(CmdMsg) QUOREL_STAND_IN(CmdLocate) QUOREL_STAND_IN(CmdPrint)
QUOREL_STAND_IN(CmdTitle) QUOREL_STAND_IN(CmdScreen) QUOREL_STAND_IN(CmdCls)
QUOREL_STAND_IN(CmdColor) QUOREL_STAND_IN(CmdBcolor) QUOREL_STAND_IN(CmdFont)
QUOREL_STAND_IN(CmdLine) QUOREL_STAND_IN(CmdPset) QUOREL_STAND_IN(CmdCircle)
QUOREL_STAND_IN(CmdPaint) QUOREL_STAND_IN(CmdPoint) QUOREL_STAND_IN(CmdPload)
QUOREL_STAND_IN(CmdCopy) QUOREL_STAND_IN(CmdScopy) QUOREL_STAND_IN(CmdMcopy)
QUOREL_STAND_IN(CmdMscopy) QUOREL_STAND_IN(CmdPicsave)
QUOREL_STAND_IN(CmdMusic) QUOREL_STAND_IN(CmdSe)
void StopMusic(Interp&) {}
void ClearScreenForRestart(Interp&) {}

}  // namespace quorel
