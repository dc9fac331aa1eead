// How many argument pieces each command takes after its own piece: every count is fixed.
#pragma once
#include "language/value.h"

namespace quorel {

// The count for a lower-cased command word; 0 for commands without further arguments.
int FurtherArguments(TextView word);

}  // namespace quorel
