// A number as /str and /write show it: a blank where a minus sign would stand.
#pragma once
#include "language/value.h"

namespace quorel {

Text SignedNumberText(double n);

}  // namespace quorel
