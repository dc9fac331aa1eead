// The compiled form of /if, which the main loop runs itself once its skip is known.
#pragma once
#include "language/conditions.h"
#include "language/flow.h"

namespace quorel {

struct IfForm {
  bool hasBrace = false;
  Condition condition;
  // The skip of this /if once found (`to` 0 before); `to` is -1 when the script
  // ends before the block does.
  mutable BlockSkip skip;
};

}  // namespace quorel
