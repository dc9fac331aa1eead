// TEMPORARY: stands in for the picture decoder and the sound commands until they
// build without Qt and SDL.
#include "core/arity.h"
#include "core/commands.h"
#include "core/run.h"
#include "graphics/picture_files.h"
#include "sound/music.h"

namespace quorel {

LoadResult LoadPicture(const std::string&, Image&) { return LoadResult::kBroken; }

namespace {
void SkipArguments(Interp& in) {
  for (int i = FurtherArguments(in.currentCommand); i > 0; --i) NextPiece(in);
}
}  // namespace

void CmdMusic(Interp& in, Arg, int) { SkipArguments(in); }
void CmdSe(Interp& in, Arg, int) { SkipArguments(in); }
void StopMusic(Interp&) {}
void MusicTimerTick(Interp&) {}

}  // namespace quorel
