// Blocks: skipping an else branch.
#include "language/flow.h"

#include "core/run.h"

namespace quorel {

namespace {

// Takes pieces up to the one that closes the branch, and returns its statement.
const Statement& SkipToBranchEnd(Interp& in) {
  int depth = 1;
  for (;;) {
    const Statement& st = StatementOf(in, NextPiece(in));
    if (st.kind == Statement::kEnd) RaiseScriptError(u"[ } ]が存在しません。");
    if (st.marks.opens) ++depth;
    if (st.marks.closes) --depth;
    if (depth <= 0) return st;
  }
}

}  // namespace

// The skip depends on the pieces alone, so it is kept with the "}else{" statement.
void SkipBlock(Interp& in) {
  const Statement* st = in.currentStatement;
  if (st && st->extra) {
    const auto& skip = *static_cast<const BlockSkip*>(st->extra.get());
    in.sourceLine += skip.lines;
    in.pieceCursor = skip.to;
    return;
  }
  int32_t startLine = in.sourceLine;
  const Statement& end = SkipToBranchEnd(in);
  if (st)
    st->extra = std::make_shared<const BlockSkip>(
        BlockSkip{in.pieceCursor, in.sourceLine - startLine, end.passOver, end.passLines});
}

}  // namespace quorel
