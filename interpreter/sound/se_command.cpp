// /se: plays a wave file once, without waiting for it.
#include "core/commands.h"
#include "core/run.h"
#include "sound/sound.h"

namespace quorel {

void CmdSe(Interp& in, Arg arg, int) {
  Text name = EvalText(in, arg).str();
  if (in.transcript) in.transcript->Write("se", {name});
  SoundOf(in).Effects().Play(name);
}

}  // namespace quorel
