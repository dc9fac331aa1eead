// /if: runs into its block when the condition holds, else skips to the block's end.
#include "core/commands.h"
#include "core/run.h"
#include "language/conditions.h"
#include "language/flow.h"
#include "language/if_block.h"
#include "language/statement_cache.h"

namespace quorel {

namespace {

IfForm CompileIf(const Text& raw) {
  IfForm form;
  Text text = StripSpaces(raw);
  size_t brace = text.find(u'{');
  form.hasBrace = brace != Text::npos;
  if (form.hasBrace) form.condition = CompileCondition(TextView(text).substr(0, brace));
  return form;
}

// The skip's stop: tracks the depth of /if blocks over the pieces taken.
class BlockEnd {
 public:
  // Whether the piece just taken ends the skip: it closes the block or holds "}else{".
  bool At(const Statement& st) {
    const Statement::BlockMarks& m = st.marks;
    if (depth_ == 0 && (m.endsClosed || m.holdsElse)) return true;
    if (m.startsIf) ++depth_;
    if (m.endsClosed) --depth_;
    return false;
  }

 private:
  int depth_ = 0;
};

// Takes pieces up to the one that closes the block or holds "}else{".
[[gnu::noinline]] void SkipFalseBlock(Interp& in) {
  BlockEnd end;
  for (;;) {
    const Statement& st = StatementOf(in, NextPiece(in));
    if (st.kind == Statement::kEnd) RaiseScriptError(u"[ } ]が存在しません。");
    if (end.At(st)) return;
  }
}

// Where the skip from the current piece would stop, found without taking the
// pieces: kept in the form. -1 when the script ends first (the skip raises then).
void FindSkip(const Interp& in, const IfForm& form) {
  BlockEnd end;
  int32_t lines = 0;
  for (int32_t at = in.pieceCursor + 1; at < static_cast<int32_t>(in.pieces.size()); ++at) {
    const Piece& piece = in.pieces[at];
    const Statement& st = StatementOf(in, piece);
    lines += piece.lineEnd;
    if (st.kind == Statement::kEnd) break;
    if (end.At(st)) {
      form.skip = BlockSkip{at, lines, st.passOver, st.passLines};
      return;
    }
  }
  form.skip.to = -1;
}

}  // namespace

void PrepareIf(Statement& st) {
  auto form = std::make_shared<const IfForm>(CompileIf(st.argText));
  const Condition& c = form->condition;
  if (st.op == Statement::kOpIf && form->hasBrace && c.join == Condition::kSingle && c.first.againstText &&
      c.first.leftOperand->kind == Operand::kVariable)
    st.op = Statement::kOpIfText;
  st.extra = std::move(form);
}

namespace {

[[noreturn, gnu::noinline]] void NoTarget() { RaiseScriptError(u"/if文中で条件成立時の飛び先がありません。"); }

void RunIf(Interp& in, const IfForm& form) {
  if (!form.hasBrace) NoTarget();
  bool holds = Holds(in.vars, form.condition);
  if (form.skip.to == 0) FindSkip(in, form);
  if (holds) return;
  if (form.skip.to > 0) {
    in.sourceLine += form.skip.lines;
    in.pieceCursor = form.skip.to;
    return;
  }
  SkipFalseBlock(in);
}

// An argument that is not the running statement's own, or a form not made yet.
[[gnu::noinline]] void RunIfUncached(Interp& in, Arg arg) {
  std::shared_ptr<const void> keep;
  RunIf(in, CachedForm<IfForm>(in, arg, keep, CompileIf));
}

}  // namespace

void RunIfStatement(Interp& in, const Statement& st) {
  if (st.extra) return RunIf(in, *static_cast<const IfForm*>(st.extra.get()));
  RunIfUncached(in, ArgOf(st));
}

void CmdIf(Interp& in, Arg arg, int) {
  const Statement* st = in.currentStatement;
  if (st && &st->argText == arg.text && st->extra) return RunIf(in, *static_cast<const IfForm*>(st->extra.get()));
  RunIfUncached(in, arg);
}

}  // namespace quorel
