/*
 * Clears page 0 and paints it at once, but only when pages exist.
 */
#include "graphics/screen_reset.h"

#include "graphics/pages.h"

namespace quorel {

void ClearScreenForRestart(Interp& in) {
  if (!in.pages) return;
  in.pages->Clear(0);
  in.pages->Refresh(0);
}

}  // namespace quorel
