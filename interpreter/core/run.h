// Loading a script, walking its statements, dispatching commands, reporting errors.
#pragma once
#include "core/faults.h"
#include "core/interp.h"

namespace quorel {

// Loads the file ScriptPath into the piece and label tables.
void LoadScript(Interp& in);
// The next piece of the statement stream; fault 9 beyond the table.
const Piece& NextPieceBeyond(Interp& in);
inline const Piece& NextPiece(Interp& in) {
  // The loaded pieces never number more than kMaxPieces.
  int32_t cursor = in.pieceCursor + 1;
  if (cursor <= 0 || cursor >= static_cast<int32_t>(in.pieces.size())) return NextPieceBeyond(in);
  in.pieceCursor = cursor;
  const Piece& p = in.pieces[cursor];
  in.sourceLine += p.lineEnd;
  return p;
}
// The main loop: returns at the end piece.
void RunScript(Interp& in);
// The statement a piece holds: compiled with the script, or now when the compile
// step did not foresee the piece as a statement.
const Statement& ExamineStatement(const Interp& in, const Piece& piece);
inline const Statement& StatementOf(const Interp& in, const Piece& piece) {
  return piece.stmt ? *piece.stmt : ExamineStatement(in, piece);
}
void DispatchCommand(Interp& in, const Statement& st);
// The statement of the next piece when the program table does not have it yet:
// compiled now and entered there.
const Statement& NextStatementSlow(Interp& in);
// What the program table holds for a piece whose statement it does not have yet.
const Statement& UnexaminedStatement();
// The program table for a cursor at or past the loaded pieces: every index up to
// kMaxPieces + 1 holds UnexaminedStatement().
const Statement* const* ProgramBeyond();

// Ends the run with the script error box.
[[noreturn]] void RaiseScriptError(Text message);

// The line number the error boxes show.
int32_t ShownLine(const Interp& in);
// Box texts of a script error and of a run-time fault.
Text ScriptErrorText(const Interp& in, const Text& message);
Text RuntimeErrorTitle(const RuntimeFault& fault);
Text RuntimeErrorText(const Interp& in, const RuntimeFault& fault);

// Shows a message box, writing it to the transcript first.
int ShowBox(Interp& in, int style, const Text& title, const Text& text, bool answerable = false);

// ---- helpers for command handlers ----
inline Arg NextArg(Interp& in) {
  const Piece& p = NextPiece(in);
  return Arg{&p.text, &p.expr, &p.target};
}
ScriptValue Eval(Interp& in, Arg arg);             // a string's characters shared, not copied
SharedText EvalTextSlow(Interp& in, Arg arg);
// ValueText of the value, shared the same way.
inline SharedText EvalText(Interp& in, Arg arg) {
  // An argument compiled with the script that is one operand is read in place.
  const Expr* expr = arg.compiled->get();
  const ScriptValue* v = expr && expr->terms.size() == 1 ? PlacedValue(in.vars, expr->terms[0].operand) : nullptr;
  if (!v) return EvalTextSlow(in, arg);
  return v->isString ? v->text : SharedText(NumberText(v->number));
}
double EvalNumberSlow(Interp& in, Arg arg);
// ValueNumber of the argument's value.
inline double EvalNumber(Interp& in, Arg arg) {
  double n;
  if (const Expr* expr = arg.compiled->get(); expr && EvaluateNumber(in.vars, *expr, n)) return NumberAsText(n);
  return EvalNumberSlow(in, arg);
}
inline int16_t EvalInt16(Interp& in, Arg arg) { return RoundToInt16(EvalNumber(in, arg)); }  // rounded to 16 bits
inline int32_t EvalInt32(Interp& in, Arg arg) { return RoundToInt32(EvalNumber(in, arg)); }  // rounded to 32 bits
// Raises "変数を指定して下さい。" unless the raw text starts with "$".
void RequireVariable(const Text& raw);
// The argument as a result variable, compiled at its first use and kept with it.
const Target& ResultTarget(Arg arg);
// Stores a command's result into the variable the argument names.
void StoreResult(Interp& in, Arg result, ScriptValue value);
// Stores a string result of `n` characters that fill(out) writes straight into the
// variable (VariableTable::BuildText says what `fill` may read).
template <typename Fill>
void StoreBuiltText(Interp& in, Arg result, size_t n, Fill&& fill) {
  const Target& target = ResultTarget(result);
  ResultPlace place = PlaceResult(in.vars, target, false);
  in.vars.BuildText(place.slot, n, fill);
  ReportResult(in.vars, target, place);
}
void StoreReserved(Interp& in, int32_t slot, ScriptValue value);
// Lets the window handle its pending events; ends the program if it was closed.
void YieldToEvents(Interp& in);

}  // namespace quorel
