// How many argument pieces each command takes after its own piece: every count is fixed.
#pragma once
#include "language/value.h"

namespace quorel {

// The count for a lower-cased command word; 0 for commands without further arguments.
int FurtherArguments(TextView word);
// The arguments that name a variable the command stores into (or declares), as bits:
// bit 0 the command's own argument, bit k its k-th further one.
unsigned ResultArguments(TextView word);
// True for the commands that take no argument at all.
bool TakesNoArgument(TextView word);

}  // namespace quorel
