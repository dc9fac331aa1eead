// Labels, jumps, subroutines, conditions, blocks and loops.
#pragma once
#include "core/interp.h"

namespace quorel {

// Skips an else branch: the main loop has just met "}else{".
void SkipBlock(Interp& in);
// Where a skip over a block stops (the piece that ends it) and how many lines it
// passes; and the pieces that do nothing right behind that stop, with their line
// ends. A "}else{" statement keeps its skip once taken, an /if its own once found.
struct BlockSkip {
  int32_t to = 0;
  int32_t lines = 0;
  int32_t passOver = 0;
  int32_t passLines = 0;
};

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
