// The compiled form of /if, which the main loop runs itself once its skip is known.
#pragma once
#include "language/conditions.h"

namespace quorel {

struct IfForm {
  bool hasBrace = false;
  Condition condition;
  // Where the skip of this /if stops and how many lines it passes, once known;
  // -1 when the script ends before the block does.
  mutable int32_t skipTo = 0;
  mutable int32_t skipLines = 0;
  // The pieces that do nothing right behind that stop, with their line ends.
  mutable int32_t skipPassOver = 0;
  mutable int32_t skipPassLines = 0;
};

}  // namespace quorel
