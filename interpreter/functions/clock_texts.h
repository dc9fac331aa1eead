// The texts of /time (HH:MM:SS) and /date (YY/MM/DD).
#pragma once
#include <ctime>

#include "language/value.h"

namespace quorel {

Text TimeText(const std::tm& t);
Text DateText(const std::tm& t);

}  // namespace quorel
