// Blocks: skipping an else branch.
#include "language/flow.h"

#include "core/run.h"

namespace quorel {

void SkipBlock(Interp& in) {
  int depth = 1;
  for (;;) {
    const Statement& st = StatementOf(in, NextPiece(in));
    if (st.kind == Statement::kEnd) RaiseScriptError(u"[ } ]が存在しません。");
    const Text& piece = st.stripped;
    if (piece.find(u'{') != Text::npos) ++depth;
    if (piece.find(u'}') != Text::npos) --depth;
    if (depth <= 0) return;
  }
}

}  // namespace quorel
