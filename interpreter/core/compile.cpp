#include "core/compile.h"

#include "core/commands.h"
#include "core/run.h"
#include "language/flow.h"

namespace quorel {

namespace {

// How many pieces after its own each command takes as arguments.
struct Arity {
  const char16_t* word;
  int pieces;
};

constexpr Arity kArities[] = {
    {u"/array", 1},  {u"/color", 2}, {u"/bcolor", 2}, {u"/font", 2},   {u"/locate", 1}, {u"/line", 4},
    {u"/box", 4},    {u"/boxf", 4},  {u"/pset", 2},   {u"/circle", 3}, {u"/screen", 2}, {u"/pload", 3},
    {u"/copy", 7},   {u"/scopy", 9}, {u"/mcopy", 8},  {u"/mscopy", 10}, {u"/rnd", 2},   {u"/repeat", 2},
    {u"/keyst", 1},  {u"/mouse", 1}, {u"/point", 2},  {u"/paint", 2},  {u"/dialog", 2}, {u"/len", 1},
    {u"/mid", 3},    {u"/instr", 2}, {u"/str", 1},    {u"/val", 1},    {u"/music", 1},  {u"/input", 2},
    {u"/open", 1},   {u"/selfile", 2}, {u"/asc", 1},  {u"/chr", 1},    {u"/chkrect", 4}, {u"/picsave", 1},
    {u"/print", 3},  {u"/ntrade", 1}, {u"/strade", 1}, {u"/hex", 2},   {u"/lcase", 1},  {u"/ucase", 1},
};

int ArgumentPieces(TextView word) {
  for (const Arity& a : kArities)
    if (word == a.word) return a.pieces;
  return 0;
}

void FindCommand(const Interp& in, Statement& st) {
  for (size_t i = 0; i < in.commands.size(); ++i) {
    if (st.lowered == in.commands[i].word) {
      st.command = static_cast<int>(i);
      st.commandWord = in.commands[i].word;
      return;
    }
  }
}

// A handler's own form of its argument, made now instead of at the first run;
// false when the argument text is an expression.
bool PrepareForm(const Interp& in, const Statement& st) {
  Handler h = in.commands[st.command].handler;
  if (h == CmdGo || h == CmdGosub) {
    PrepareJump(in, st, h == CmdGosub);
    return true;
  }
  if (h == CmdIf) {
    PrepareIf(st);
    return true;
  }
  return h == CmdRepeat || h == CmdArray;
}

void CompileArgument(const Piece& piece) {
  if (!piece.expr && piece.text.size() <= kMaxCompiledLength) piece.expr = CompileExpression(piece.text);
}

}  // namespace

std::shared_ptr<Statement> CompileStatement(const Interp& in, const Text& text) {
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
    FindCommand(in, *st);
  } else if (!t.empty() && t[0] == u'$') {
    st->kind = Statement::kAssign;
    st->assignment = CompileAssignment(t);
  }
  return st;
}

void CompileScript(Interp& in) {
  int32_t count = static_cast<int32_t>(in.pieces.size()) - 1;
  for (int32_t i = 1; i <= count; ++i) {
    const Piece& piece = in.pieces[i];
    if (!piece.stmt) piece.stmt = CompileStatement(in, piece.text);
    Statement& st = *piece.stmt;
    if (st.kind != Statement::kCommand || st.command < 0) continue;
    if (!PrepareForm(in, st) && st.argText.size() <= kMaxCompiledLength) st.argExpr = CompileExpression(st.argText);
    int args = ArgumentPieces(st.lowered);
    for (int k = 1; k <= args && i + k <= count; ++k) CompileArgument(in.pieces[i + k]);
    i += args;
  }
}

}  // namespace quorel
