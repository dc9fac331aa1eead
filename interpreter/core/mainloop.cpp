// The statement stream, the main loop and the command dispatcher.
#include "core/run.h"
#include "core/compile.h"
#include "core/trace.h"
#include "core/commands.h"
#include "language/flow.h"
#include "language/loops.h"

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
  if (!piece.stmt) piece.stmt = CompileStatement(in, piece);
  return *piece.stmt;
}

const Statement& NextStatementSlow(Interp& in) {
  const Statement& st = StatementOf(in, NextPiece(in));
  size_t at = static_cast<size_t>(in.pieceCursor);
  if (at < in.program.size() && in.PieceAt(in.pieceCursor).stmt.get() == &st) in.program[at] = &st;
  return st;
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

namespace {

// "$v = numbers" into a plain variable that holds a number, worked out in place;
// false when the assignment must take its general path.
[[gnu::always_inline]] inline bool AssignNumber(VariableTable& vars, const Statement& st) {
  int32_t slot = st.targetSlot;
  if (slot == 0) {
    slot = st.assignment->target.slot;
    if (slot == 0) return false;
    st.targetSlot = slot;
  }
  double n;
  if (vars.Slot(slot).isString || !EvaluateNumberTerms(vars, st.terms, st.termsEnd, n)) return false;
  vars.SetNumber(slot, n);
  return true;
}

Arg OwnArg(const Statement& st) { return Arg{&st.argText, const_cast<std::shared_ptr<Expr>*>(&st.argExpr)}; }

// The statements run one after another. `hooked`: the statement budget and the
// trace are on, and every store goes through its watched path.
template <bool hooked>
void Run(Interp& in) {
  for (;;) {
    if (hooked && in.statementBudget > 0 && --in.statementBudget == 0) throw ProgramExit{0};
    const Statement& st = NextStatement(in);
    in.currentStatement = &st;
    if (hooked && in.trace) TraceStatement(in, st);
    switch (st.op) {
      case Statement::kOpNothing:
        break;
      case Statement::kOpEnd:
        return;
      case Statement::kOpElse:
        SkipBlock(in);
        break;
      case Statement::kOpNumberAssign:
        in.currentCommand = kAssignmentWord;
        if (!hooked && AssignNumber(in.vars, st)) break;
        ExecuteAssignmentWhole(in.vars, *st.assignment, false);
        break;
      case Statement::kOpAssign:
        in.currentCommand = kAssignmentWord;
        ExecuteAssignment(in.vars, *st.assignment, false);
        break;
      case Statement::kOpLoop:
        in.currentCommand = st.commandWord;
        if (!hooked && LoopOnWholeCounter(in)) break;
        CmdLoop(in, OwnArg(st), 0);
        break;
      case Statement::kOpIf:
        in.currentCommand = st.commandWord;
        RunIfStatement(in, st);
        break;
      case Statement::kOpGo:
        in.currentCommand = st.commandWord;
        CmdGo(in, OwnArg(st), 0);
        break;
      case Statement::kOpGosub:
        in.currentCommand = st.commandWord;
        CmdGosub(in, OwnArg(st), 0);
        break;
      case Statement::kOpRet:
        in.currentCommand = st.commandWord;
        CmdRet(in, OwnArg(st), 0);
        break;
      case Statement::kOpCommand:
        DispatchCommand(in, st);
        break;
    }
  }
}

}  // namespace

void RunScript(Interp& in) {
  if (in.statementBudget > 0 || in.trace || in.vars.Watcher()) {
    Run<true>(in);
  } else {
    Run<false>(in);
  }
}

}  // namespace quorel
