// The statement stream, the main loop and the command dispatcher.
#include "core/run.h"
#include "core/compile.h"
#include "core/trace.h"
#include "core/commands.h"
#include "language/flow.h"
#include "language/if_block.h"
#include "language/loops.h"

namespace quorel {

namespace {

constexpr TextView kAssignmentWord = u"演算";

const Piece& EmptyPiece() {
  static const Piece empty;
  return empty;
}

}  // namespace

const Statement& UnexaminedStatement() {
  static const Statement unexamined = [] {
    Statement st;
    st.op = Statement::kOpExamine;
    return st;
  }();
  return unexamined;
}

const Statement* const* ProgramBeyond() {
  // Fetches reach index kMaxPieces + 1, where the fetch faults.
  static const std::vector<const Statement*> beyond(kMaxPieces + 2, &UnexaminedStatement());
  return beyond.data();
}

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
  entry.handler(in, ArgOf(st), entry.mode);
}

namespace {

// The slot of a plain target, copied into the statement once the general path has found it.
[[gnu::always_inline]] inline int32_t TargetSlot(const Statement& st) {
  if (st.targetSlot == 0) st.targetSlot = st.assignment->target.slot;
  return st.targetSlot;
}

// "$v = numbers" into a plain variable that holds a number, worked out in place;
// false when the assignment must take its general path.
[[gnu::always_inline]] inline bool AssignNumber(VariableTable& vars, const Statement& st) {
  int32_t slot = TargetSlot(st);
  if (slot == 0) return false;
  double n;
  if (vars.Slot(slot).isString || !EvaluateNumberTerms(vars, st.terms, st.termsEnd, n)) return false;
  vars.SetNumber(slot, n);
  return true;
}

// "$v = one operand" into a plain variable, read in place; false when the
// assignment must take its general path.
[[gnu::always_inline]] inline bool CopyValue(VariableTable& vars, const Statement& st) {
  int32_t slot = TargetSlot(st);
  const ScriptValue* value = PlacedValue(vars, *st.source);
  if (slot == 0 || !value) return false;
  vars.Assign(slot, *value);
  return true;
}

// "$t = $t + one operand" where both are strings: the text grows in place; false
// when the assignment must take its general path.
[[gnu::always_inline]] inline bool AppendValue(VariableTable& vars, const Statement& st) {
  int32_t slot = TargetSlot(st);
  const ScriptValue* value = PlacedValue(vars, *st.source);
  if (slot == 0 || !value || !value->isString || !vars.Slot(slot).isString) return false;
  vars.AppendText(slot, value->text);
  return true;
}

// "$a[index] = numbers" into an element that holds a number, or "$a[index] = one
// operand", the index numbers that come to a whole number inside the array; false
// when the assignment must take its general path (which raises what this cannot see).
[[gnu::always_inline]] inline bool AssignToElement(VariableTable& vars, const Statement& st) {
  int32_t entry = st.assignment->target.slot, at;
  double index;
  if (entry == 0 || !EvaluateNumberTerms(vars, st.indexTerms, st.indexEnd, index) || !WholeIndex(index, at))
    return false;
  int32_t slot = vars.ElementSlot(entry, at);
  if (slot == 0) return false;
  if (st.source) {
    const ScriptValue* value = PlacedValue(vars, *st.source);
    if (!value) return false;
    vars.Assign(slot, *value);
    return true;
  }
  double n;
  if (vars.Slot(slot).isString || !EvaluateNumberTerms(vars, st.terms, st.termsEnd, n)) return false;
  vars.SetNumber(slot, n);
  return true;
}

// An /if's skip, once its first run has found it, kept in the statement.
void KeepIfSkip(const Statement& st) {
  if (const auto* form = static_cast<const IfForm*>(st.extra.get())) st.skip = form->skip;
}

// The statements run one after another. `traced`: every statement and store goes
// through its watched, general path. `budgeted`: the run ends when its statement
// budget is spent (the fuzzers' limit, which keeps the fast paths under test).
// `pulsed`: the run stops every kPulseStatements statements for the host's pulse,
// and before every command for its caller to run it, with the cursor and the line
// count written through; `countdown` keeps the statements to the next pulse.
//
// Each statement's work ends in its own jump to the next one's (threaded dispatch),
// which the processor predicts far better than one shared jump. The piece cursor
// and the line count live in registers: they are written through to the state
// after every step, so that an error or a command always finds them there, and
// read back only after a step that may have moved them. The steps that move them
// in registers alone (a cached skip, a counted loop's jump back, the pass over
// pieces that do nothing) are followed by a fetch, which writes them through. The
// program table read has an entry for every index a fetch reaches, so a fetch needs
// no test: a piece without its statement yet holds one whose work is to examine it.
// Going on piece by piece never leaves the loaded pieces (the last one ends the
// run), so only a read-back or a loop's jump back picks the table: the script's
// own, or past its pieces one that examines every piece.
constexpr int32_t kPulseStatements = 4096;

enum class Stop { kEnd, kPulse, kCommand };

template <bool traced, bool budgeted, bool pulsed = false>
Stop Run(Interp& in, int32_t& countdown) {
  static constexpr void* kWork[] = {
      &&nothing, &&end, &&otherwise, &&command, &&assign, &&numberAssign, &&copy, &&append, &&elementAssign,
      &&loop, &&condition, &&go, &&gosub, &&ret, traced ? &&condition : &&textCondition, &&examine,
  };
  static_assert(sizeof kWork / sizeof kWork[0] == Statement::kOpExamine + 1);
  const Statement* st;
  int32_t cursor, line;
  const Statement* const* program;
  [[maybe_unused]] int32_t pulseCountdown = countdown;
#define QUOREL_TABLE() (program = cursor < in.programCursors ? in.programData : ProgramBeyond())
#define QUOREL_RELOAD()         \
  do {                          \
    cursor = in.pieceCursor;    \
    line = in.sourceLine;       \
    QUOREL_TABLE();             \
  } while (false)
#define QUOREL_NEXT()                                                                        \
  do {                                                                                       \
    if (budgeted && in.statementBudget > 0 && --in.statementBudget == 0) throw ProgramExit{0}; \
    if (pulsed && --pulseCountdown == 0) {                                                   \
      in.pieceCursor = cursor;                                                               \
      in.sourceLine = line;                                                                  \
      countdown = kPulseStatements;                                                          \
      return Stop::kPulse;                                                                   \
    }                                                                                        \
    st = program[++cursor];                                                                  \
    line += st->lineEnd;                                                                     \
    in.pieceCursor = cursor;                                                                 \
    in.sourceLine = line;                                                                    \
    in.currentStatement = st;                                                                \
    if (traced && in.trace) TraceStatement(in, *st);                                         \
    goto* kWork[st->op];                                                                     \
  } while (false)
#define QUOREL_MOVED_NEXT() \
  do {                      \
    QUOREL_RELOAD();        \
    QUOREL_NEXT();          \
  } while (false)
// Passes over `count` pieces that do nothing, holding `lines` line ends, as if each
// had been fetched (the budget counts them); the traced run fetches them one by one.
#define QUOREL_PASS(count, lines)                                                                      \
  do {                                                                                                 \
    if (!traced) {                                                                                     \
      if (budgeted && in.statementBudget > 0 && (in.statementBudget -= (count)) <= 0) throw ProgramExit{0}; \
      cursor += (count);                                                                               \
      line += (lines);                                                                                 \
    }                                                                                                  \
  } while (false)
#define QUOREL_PASS_NEXT()                    \
  do {                                        \
    QUOREL_PASS(st->passOver, st->passLines); \
    QUOREL_NEXT();                            \
  } while (false)
// A skip over a block that is known (a false /if, "}else{"): on behind the piece
// where it stops.
#define QUOREL_SKIP_NEXT(skip)                         \
  do {                                                 \
    line += (skip).lines;                              \
    cursor = (skip).to;                                \
    QUOREL_PASS((skip).passOver, (skip).passLines);    \
    QUOREL_NEXT();                                     \
  } while (false)

  QUOREL_RELOAD();
  QUOREL_NEXT();
nothing:
  QUOREL_PASS_NEXT();
end:
  return Stop::kEnd;
examine:
  // The fetch found no statement for the piece: the piece is taken again the slow way.
  in.pieceCursor = cursor - 1;
  st = &NextStatementSlow(in);
  QUOREL_RELOAD();
  in.currentStatement = st;
  if (traced && in.trace) TraceStatement(in, *st);
  goto* kWork[st->op];
otherwise:
  if (!traced && st->skip.to > 0) QUOREL_SKIP_NEXT(st->skip);
  SkipBlock(in);
  if (st->extra) st->skip = *static_cast<const BlockSkip*>(st->extra.get());
  QUOREL_MOVED_NEXT();
command:
  if (pulsed) {
    countdown = pulseCountdown;
    return Stop::kCommand;
  }
  DispatchCommand(in, *st);
  QUOREL_MOVED_NEXT();
assign:
  in.currentCommand = kAssignmentWord;
  ExecuteAssignment(in.vars, *st->assignment, false);
  QUOREL_PASS_NEXT();
numberAssign:
  in.currentCommand = kAssignmentWord;
  if (traced || !AssignNumber(in.vars, *st)) ExecuteAssignment(in.vars, *st->assignment, false);
  QUOREL_PASS_NEXT();
copy:
  in.currentCommand = kAssignmentWord;
  if (traced || !CopyValue(in.vars, *st)) ExecuteAssignment(in.vars, *st->assignment, false);
  QUOREL_PASS_NEXT();
append:
  in.currentCommand = kAssignmentWord;
  if (traced || !((st->terms && AssignNumber(in.vars, *st)) || AppendValue(in.vars, *st)))
    ExecuteAssignment(in.vars, *st->assignment, false);
  QUOREL_PASS_NEXT();
elementAssign:
  in.currentCommand = kAssignmentWord;
  if (traced || !AssignToElement(in.vars, *st)) ExecuteAssignment(in.vars, *st->assignment, false);
  QUOREL_PASS_NEXT();
loop:
  in.currentCommand = st->commandWord;
  if (!traced && LoopOnWholeCounter(in, cursor, line)) {
    QUOREL_TABLE();  // the loop may have begun in a longer script that linked here
    QUOREL_NEXT();
  }
  CmdLoop(in, ArgOf(*st), 0);
  QUOREL_MOVED_NEXT();
condition:
  in.currentCommand = st->commandWord;
  if (traced || st->skip.to <= 0) {
    RunIfStatement(in, *st);
    KeepIfSkip(*st);
    QUOREL_MOVED_NEXT();
  }
  if (Holds(in.vars, static_cast<const IfForm*>(st->extra.get())->condition)) QUOREL_PASS_NEXT();
  QUOREL_SKIP_NEXT(st->skip);
textCondition: {
  // The form and its one comparison are made with the statement; the variable's slot
  // and the skip are found by the first run.
  in.currentCommand = st->commandWord;
  int32_t slot = st->targetSlot;
  if (st->skip.to <= 0 || slot == 0) {
    RunIfStatement(in, *st);
    KeepIfSkip(*st);
    st->targetSlot = static_cast<const IfForm*>(st->extra.get())->condition.first.leftOperand->slot;
    QUOREL_MOVED_NEXT();
  }
  const Comparison& c = static_cast<const IfForm*>(st->extra.get())->condition.first;
  const ScriptValue& left = in.vars.Slot(slot);
  if ((left.isString && SameText(left.text, c.literal)) == (c.op == Comparison::kEqual)) QUOREL_PASS_NEXT();
  QUOREL_SKIP_NEXT(st->skip);
}
go:
  in.currentCommand = st->commandWord;
  RunJumpStatement(in, *st, false);
  QUOREL_MOVED_NEXT();
gosub:
  in.currentCommand = st->commandWord;
  RunJumpStatement(in, *st, true);
  QUOREL_MOVED_NEXT();
ret:
  in.currentCommand = st->commandWord;
  CmdRet(in, ArgOf(*st), 0);
  QUOREL_MOVED_NEXT();
#undef QUOREL_SKIP_NEXT
#undef QUOREL_PASS_NEXT
#undef QUOREL_PASS
#undef QUOREL_MOVED_NEXT
#undef QUOREL_NEXT
#undef QUOREL_RELOAD
#undef QUOREL_TABLE
}

// Reached through a pointer, so that no optimizer folds it into its one caller: a
// WebAssembly engine puts a function's faster second compilation to use only at
// its next call, which a loop that never returned would not make.
Stop (*volatile const runUntilStop)(Interp&, int32_t&) = Run<false, false, true>;

// The host's pulses and the commands run between the main loop's stops: a pulse or
// a command that waits (in WebAssembly by unwinding the stack and building it
// again) never has the loop itself on the stack, so the loop needs no means for it.
void RunPulsed(Interp& in) {
  int32_t countdown = kPulseStatements;
  for (;;) {
    switch (runUntilStop(in, countdown)) {
      case Stop::kEnd: return;
      case Stop::kPulse: in.host->Pulse(); break;
      case Stop::kCommand: DispatchCommand(in, *in.currentStatement); break;
    }
  }
}

}  // namespace

void RunScript(Interp& in) {
  int32_t unused = 0;
  if (in.trace || in.vars.Watcher()) {
    Run<true, true>(in, unused);
  } else if (in.statementBudget > 0) {
    Run<false, true>(in, unused);
  } else if (in.host && in.host->WantsPulse()) {
    RunPulsed(in);
  } else {
    Run<false, false>(in, unused);
  }
}

}  // namespace quorel
