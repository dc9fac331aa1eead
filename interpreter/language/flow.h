// Labels, jumps, subroutines, conditions, blocks and loops.
#pragma once
#include "core/interp.h"

namespace quorel {

// Skips an else branch: the main loop has just met "}else{".
void SkipBlock(Interp& in);

// The label text that /go and /gosub look for, from their argument text.
Text GoLabelName(TextView raw);
Text GosubLabelName(TextView raw);

}  // namespace quorel
