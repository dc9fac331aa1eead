// The step of /loop that the main loop takes itself.
#pragma once
#include "core/interp.h"

namespace quorel {

// /loop on a counter that is a plain variable holding a whole number below the
// end: counts it up and goes back (moving `cursor` and `line`, the state's piece
// cursor and line count or the main loop's copies of them); at the end leaves the
// loop. False when /loop's handler must work it out (no loop, another counter, a
// watched store).
inline bool LoopOnWholeCounter(Interp& in, int32_t& cursor, int32_t& line) {
  if (in.loopStack.empty()) return false;
  LoopEntry& loop = in.loopStack.back();
  if (loop.slot == 0) return false;
  int32_t c;
  const ScriptValue& counter = in.vars.Slot(loop.slot);
  if (!WholeIndex(counter, c)) return false;
  if (c < loop.end) {
    line = loop.line;
    in.vars.SetNumber(loop.slot, counter.number + 1.0);  // c + 1, without converting c back
    cursor = loop.cursor;
  } else {
    in.loopStack.pop_back();
  }
  return true;
}

}  // namespace quorel
