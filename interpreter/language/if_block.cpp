// /if: runs into its block when the condition holds, else skips to the block's end.
#include "core/commands.h"
#include "core/run.h"
#include "language/conditions.h"
#include "language/flow.h"
#include "language/statement_cache.h"

namespace quorel {

namespace {

struct IfForm {
  bool hasBrace = false;
  Condition condition;
  // Where the skip of this /if stops and how many lines it passes, once known.
  mutable int32_t skipTo = 0;
  mutable int32_t skipLines = 0;
};

IfForm CompileIf(const Text& raw) {
  IfForm form;
  Text text = StripSpaces(raw);
  size_t brace = text.find(u'{');
  form.hasBrace = brace != Text::npos;
  if (form.hasBrace) form.condition = CompileCondition(TextView(text).substr(0, brace));
  return form;
}

bool EndsWithBrace(const Text& piece) { return !piece.empty() && piece.back() == u'}'; }

// Takes pieces up to the one that closes the block or holds "}else{".
[[gnu::noinline]] void SkipFalseBlock(Interp& in) {
  int depth = 0;
  for (;;) {
    const Statement& st = StatementOf(in, NextPiece(in));
    if (st.kind == Statement::kEnd) RaiseScriptError(u"[ } ]が存在しません。");
    const Text& piece = st.stripped;
    bool closes = EndsWithBrace(piece);
    if (depth == 0 && (closes || piece.find(u"}else{") != Text::npos)) return;
    if (piece.starts_with(u"/if")) ++depth;
    if (closes) --depth;
  }
}

}  // namespace

void PrepareIf(const Statement& st) { st.extra = std::make_shared<const IfForm>(CompileIf(st.argText)); }

namespace {

[[noreturn, gnu::noinline]] void NoTarget() { RaiseScriptError(u"/if文中で条件成立時の飛び先がありません。"); }

void RunIf(Interp& in, const IfForm& form) {
  if (!form.hasBrace) NoTarget();
  if (Holds(in.vars, form.condition)) return;
  if (form.skipTo > 0) {
    in.sourceLine += form.skipLines;
    in.pieceCursor = form.skipTo;
    return;
  }
  int32_t startLine = in.sourceLine;
  SkipFalseBlock(in);
  form.skipTo = in.pieceCursor;
  form.skipLines = in.sourceLine - startLine;
}

// An argument that is not the running statement's own, or a form not made yet.
[[gnu::noinline]] void RunIfUncached(Interp& in, Arg arg) {
  std::shared_ptr<const void> keep;
  RunIf(in, CachedForm<IfForm>(in, arg, keep, CompileIf));
}

}  // namespace

void RunIfStatement(Interp& in, const Statement& st) {
  if (st.extra) return RunIf(in, *static_cast<const IfForm*>(st.extra.get()));
  RunIfUncached(in, Arg{&st.argText, const_cast<std::shared_ptr<Expr>*>(&st.argExpr)});
}

void CmdIf(Interp& in, Arg arg, int) {
  const Statement* st = in.currentStatement;
  if (st && &st->argText == arg.text && st->extra) return RunIf(in, *static_cast<const IfForm*>(st->extra.get()));
  RunIfUncached(in, arg);
}

}  // namespace quorel
