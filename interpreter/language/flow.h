// Labels, jumps, subroutines, conditions, blocks and loops.
#pragma once
#include "core/interp.h"
#include "language/block_skip.h"

namespace quorel {

// Skips an else branch: the main loop has just met "}else{".
// A "}else{" statement keeps its skip (a BlockSkip) once taken, an /if its own once found.
void SkipBlock(Interp& in);

// The label text that /go and /gosub look for, from their argument text.
Text GoLabelName(TextView raw);
Text GosubLabelName(TextView raw);

// The forms /go, /gosub and /if keep with their statement, made by the compile step.
void PrepareJump(const Interp& in, const Statement& st, bool gosub);
void PrepareIf(Statement& st);
// /go (or /gosub) as the running statement, its argument its own.
void RunJumpStatement(Interp& in, const Statement& st, bool gosub);
// /if as the running statement, its argument its own.
void RunIfStatement(Interp& in, const Statement& st);

}  // namespace quorel
