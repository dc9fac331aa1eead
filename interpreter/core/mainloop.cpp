// The statement stream, the main loop and the command dispatcher.
#include "core/run.h"
#include "core/trace.h"
#include "language/flow.h"

namespace quorel {

namespace {

const Piece& EmptyPiece() {
  static const Piece empty;
  return empty;
}

std::shared_ptr<Statement> ExamineStatement(const Interp& in, const Text& text) {
  auto st = std::make_shared<Statement>();
  if (text.size() == 1 && text[0] == u'\0') {
    st->kind = Statement::kEnd;
    st->stripped = text;
    return st;
  }
  size_t first = text.find_first_not_of(u' ');
  st->trimmed = first == Text::npos ? Text() : text.substr(first);
  const Text& t = st->trimmed;
  st->stripped = StripSpaces(t);
  if (st->stripped == u"}else{") {
    st->kind = Statement::kElse;
  } else if (!t.empty() && t[0] == u'/') {
    st->kind = Statement::kCommand;
    size_t blank = t.find(u' ');
    st->word = t.substr(0, blank);
    if (blank != Text::npos) st->argText = t.substr(blank + 1);
    st->lowered = LowerCase(st->word);
    for (size_t i = 0; i < in.commands.size(); ++i) {
      if (st->lowered == in.commands[i].word) {
        st->command = static_cast<int>(i);
        break;
      }
    }
  } else if (!t.empty() && t[0] == u'$') {
    st->kind = Statement::kAssign;
    st->assignment = CompileAssignment(t);
  }
  return st;
}

}  // namespace

const Piece& Interp::PieceAt(int32_t index) const {
  if (index > 0 && index < static_cast<int32_t>(pieces.size())) return pieces[index];
  return EmptyPiece();
}

const Piece& NextPiece(Interp& in) {
  if (in.pieceCursor >= kMaxPieces) ThrowFault(kFaultIndexOutOfRange);
  const Piece& p = in.PieceAt(++in.pieceCursor);
  if (p.lineEnd) ++in.sourceLine;
  return p;
}

const Statement& StatementOf(const Interp& in, const Piece& piece) {
  if (!piece.stmt) piece.stmt = ExamineStatement(in, piece.text);
  return *piece.stmt;
}

void DispatchCommand(Interp& in, const Statement& st) {
  if (st.command < 0) {
    in.currentCommand = st.lowered;
    RaiseScriptError(st.word + u" という命令は存在しません。");
  }
  const CommandEntry& entry = in.commands[st.command];
  in.currentCommand = entry.word;
  entry.handler(in, Arg{&st.argText, const_cast<std::shared_ptr<Expr>*>(&st.argExpr)}, entry.mode);
}

void RunScript(Interp& in) {
  for (;;) {
    if (in.statementBudget > 0 && --in.statementBudget == 0) throw ProgramExit{0};
    const Statement& st = StatementOf(in, NextPiece(in));
    in.currentStatement = &st;
    if (in.trace) TraceStatement(in, st);
    switch (st.kind) {
      case Statement::kEnd:
        return;
      case Statement::kElse:
        SkipBlock(in);
        break;
      case Statement::kCommand:
        DispatchCommand(in, st);
        break;
      case Statement::kAssign:
        in.currentCommand = u"演算";
        ExecuteAssignment(in.vars, *st.assignment, false);
        break;
      case Statement::kNothing:
        break;
    }
  }
}

}  // namespace quorel
