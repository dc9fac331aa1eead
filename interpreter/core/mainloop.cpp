// The statement stream, the main loop and the command dispatcher.
#include "core/run.h"
#include "core/compile.h"
#include "core/trace.h"
#include "language/flow.h"

namespace quorel {

namespace {

constexpr TextView kAssignmentWord = u"演算";

const Piece& EmptyPiece() {
  static const Piece empty;
  return empty;
}

}  // namespace

const Piece& Interp::PieceAt(int32_t index) const {
  if (index > 0 && index < static_cast<int32_t>(pieces.size())) return pieces[index];
  return EmptyPiece();
}

const Piece& NextPieceBeyond(Interp& in) {
  if (in.pieceCursor >= kMaxPieces) ThrowFault(kFaultIndexOutOfRange);
  const Piece& p = in.PieceAt(++in.pieceCursor);
  in.sourceLine += p.lineEnd;
  return p;
}

const Statement& ExamineStatement(const Interp& in, const Piece& piece) {
  if (!piece.stmt) piece.stmt = CompileStatement(in, piece.text);
  return *piece.stmt;
}

void DispatchCommand(Interp& in, const Statement& st) {
  if (st.command < 0) {
    in.currentCommand = st.lowered;
    RaiseScriptError(st.word + u" という命令は存在しません。");
  }
  const CommandEntry& entry = in.commands[st.command];
  in.currentCommand = st.commandWord;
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
        in.currentCommand = kAssignmentWord;
        ExecuteAssignment(in.vars, *st.assignment, false);
        break;
      case Statement::kNothing:
        break;
    }
  }
}

}  // namespace quorel
