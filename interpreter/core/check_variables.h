// The plain variables a statement reads and stores, as --check sees them from the text.
#pragma once
#include <vector>

#include "language/value.h"

namespace quorel {

struct VariableUses {
  std::vector<Text> reads;   // plain variables read, lower-cased, reserved ones left out
  std::vector<Text> stores;  // variables stored into (an array counts by its name)
};

// The uses of an assignment statement ("$a[$i] = $b + 1").
void AddAssignmentUses(TextView statement, VariableUses& uses);
// The uses of a command: `word` lower-cased, args[0] its own argument text and the
// further argument pieces after it.
void AddCommandUses(TextView word, const std::vector<TextView>& args, VariableUses& uses);

}  // namespace quorel
