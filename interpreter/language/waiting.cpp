/*
 * Waits by polling the host clock and sleeping in the host's event wait for the remaining time.
 */
#include "language/waiting.h"

#include "core/faults.h"

namespace quorel {

void WaitMilliseconds(Interp& in, int32_t ms) {
  if (ms <= 0) return;
  const uint32_t wanted = static_cast<uint32_t>(ms);
  const uint32_t start = in.host->TickCount();
  for (;;) {
    uint32_t elapsed = in.host->TickCount() - start;  // right across the clock's wrap
    if (elapsed >= wanted) return;
    // The wait can end early for an event, so the loop works out the time remaining again each
    // round.
    in.host->WaitForEvents(static_cast<int>(wanted - elapsed));
    if (in.host->CloseRequested()) throw ProgramExit{0};
  }
}

}  // namespace quorel
