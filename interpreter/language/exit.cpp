// /exit: stops the music and ends the program; startup closes the data file.
#include "core/commands.h"
#include "core/faults.h"
#include "sound/music.h"

namespace quorel {

void CmdExit(Interp& in, Arg, int) {
  StopMusic(in);
  throw ProgramExit{0};
}

}  // namespace quorel
