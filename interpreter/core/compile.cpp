#include "core/compile.h"

#include <algorithm>
#include <array>
#include <functional>

#include "core/arity.h"
#include "core/commands.h"
#include "core/run.h"
#include "language/flow.h"

namespace quorel {

namespace {

// Longer than every word in the command table.
constexpr size_t kLongestCommandWord = 16;

// The commands the main loop calls without the table.
Statement::Op OpOfHandler(Handler h) {
  if (h == CmdLoop) return Statement::kOpLoop;
  if (h == CmdIf) return Statement::kOpIf;
  if (h == CmdGo) return Statement::kOpGo;
  if (h == CmdGosub) return Statement::kOpGosub;
  if (h == CmdRet) return Statement::kOpRet;
  return Statement::kOpCommand;
}

// Finds the command word as written in the table, its letters in either case; a word
// not there is kept as written and lower-cased, for the error its statement raises.
void FindCommand(const Interp& in, Statement& st, TextView written) {
  char16_t lowered[kLongestCommandWord];
  if (written.size() <= kLongestCommandWord) {
    LowerCaseInto(written, lowered);
    TextView word(lowered, written.size());
    for (size_t i = 0; i < in.commands.size(); ++i) {
      const char16_t* entry = in.commands[i].word;
      if (word.size() > 1 && entry[1] != word[1]) continue;  // most words differ here
      if (word == entry) {
        st.command = static_cast<int>(i);
        st.commandWord = entry;
        st.further = FurtherArguments(st.commandWord);
        if (in.commands[i].mode == 0) st.op = OpOfHandler(in.commands[i].handler);
        return;
      }
    }
  }
  st.word = written;
  st.lowered = LowerCase(written);
}

void CompileAssignmentStatement(Statement& st) {
  st.op = Statement::kOpAssign;
  st.assignment = CompileAssignment(st.trimmed);
  const Assignment& a = *st.assignment;
  if (a.direct && !a.target.element && a.value->terms.size() == 1) {
    st.op = Statement::kOpCopy;
    st.source = &a.value->terms[0].operand;
    return;
  }
  const Target& t = a.target;
  bool numbers = a.direct && a.value->terms.size() > 1 && !a.value->numeric.empty();
  if (numbers) {
    st.terms = a.value->numeric.data();
    st.termsEnd = st.terms + a.value->numeric.size();
  }
  if (a.append && a.value->terms.size() == 2) {
    // "$t=$t+X" appends when $t holds a string, and adds when it holds a number.
    st.op = Statement::kOpAppend;
    st.source = &a.value->terms[1].operand;
  } else if (numbers && !t.element) {
    st.op = Statement::kOpNumberAssign;
  } else if (a.direct && t.element && !t.index->numeric.empty() && (numbers || a.value->terms.size() == 1)) {
    // "$a[index] = numbers" or "$a[index] = one operand".
    st.op = Statement::kOpElementAssign;
    st.indexTerms = t.index->numeric.data();
    st.indexEnd = st.indexTerms + t.index->numeric.size();
    if (!numbers) st.source = &a.value->terms[0].operand;
  }
}

// A handler's own form of its argument, made now instead of at the first run;
// false when the argument text is an expression.
bool PrepareForm(const Interp& in, Statement& st) {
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

// The expressions of one compile step by their text: a text met in several places
// (the 0 of many a /print) is compiled once, and its places share the form. What a
// form finds as it runs (the slots of its variables) is found by name alone, and so
// is the same for every place.
class ExpressionMemo {
 public:
  std::shared_ptr<Expr> Compile(TextView text) {
    Entry& e = entries_[std::hash<TextView>{}(text) % entries_.size()];
    if (!e.expr || e.text != text) {
      e.text = text;
      e.expr = CompileExpression(text);
    }
    return e.expr;
  }

 private:
  struct Entry {
    TextView text;
    std::shared_ptr<Expr> expr;
  };
  std::array<Entry, 64> entries_;
};

void CompileArgument(const Piece& piece, ExpressionMemo& memo) {
  if (!piece.expr && piece.text.size() <= kMaxCompiledLength) piece.expr = memo.Compile(piece.text);
}

Statement::BlockMarks MarksOf(TextView stripped) {
  Statement::BlockMarks m;
  m.opens = stripped.find(u'{') != TextView::npos;
  m.closes = stripped.find(u'}') != TextView::npos;
  m.holdsElse = stripped.find(u"}else{") != TextView::npos;
  m.endsClosed = !stripped.empty() && stripped.back() == u'}';
  m.startsIf = stripped.starts_with(u"/if");
  return m;
}

// Counts, for each statement, the pieces behind it that do nothing. A piece the
// compile step left to its command as an argument ends the count.
void CountPassOvers(Interp& in) {
  int32_t pieces = 0, lines = 0;  // the run of pieces that do nothing behind piece i
  for (int32_t i = static_cast<int32_t>(in.pieces.size()) - 1; i >= 1; --i) {
    Statement* st = in.pieces[i].stmt.get();
    if (!st || in.program[i] != st) {
      pieces = lines = 0;
      continue;
    }
    st->passOver = pieces;
    st->passLines = lines;
    if (st->op == Statement::kOpNothing) {
      ++pieces;
      lines += st->lineEnd;
    } else {
      pieces = lines = 0;
    }
  }
}

// Fills a new statement with the form of one piece text.
void FillStatement(const Interp& in, const Piece& piece, Statement* st) {
  const Text& text = piece.text;
  st->lineEnd = piece.lineEnd;
  if (text.size() == 1 && text[0] == u'\0') {
    st->kind = Statement::kEnd;
    st->op = Statement::kOpEnd;
    return;
  }
  size_t first = text.find_first_not_of(u' ');
  st->trimmed = first == Text::npos ? TextView() : TextView(text).substr(first);
  TextView t = st->trimmed;
  bool isElse = WithSpacesStripped(t, [&](TextView stripped) {
    st->marks = MarksOf(stripped);
    return stripped == u"}else{";
  });
  if (isElse) {
    st->kind = Statement::kElse;
    st->op = Statement::kOpElse;
  } else if (!t.empty() && t[0] == u'/') {
    st->kind = Statement::kCommand;
    st->op = Statement::kOpCommand;
    size_t blank = t.find(u' ');
    if (blank != TextView::npos) st->argText = t.substr(blank + 1);
    FindCommand(in, *st, t.substr(0, blank));
  } else if (!t.empty() && t[0] == u'$') {
    st->kind = Statement::kAssign;
    CompileAssignmentStatement(*st);
  }
}

// The statements of one compile step, made a block at a time (of at most as many as
// there are pieces left): a piece's statement shares the ownership of its block,
// which goes when the last piece holding one of its statements goes.
class StatementBlocks {
 public:
  std::shared_ptr<Statement> Next(int32_t piecesLeft) {
    if (used_ == size_) {
      size_ = std::clamp(piecesLeft, 1, kMostInBlock);
      block_ = std::shared_ptr<Statement[]>(new Statement[static_cast<size_t>(size_)]);
      used_ = 0;
    }
    return std::shared_ptr<Statement>(block_, &block_[used_++]);
  }

 private:
  static constexpr int32_t kMostInBlock = 32;
  std::shared_ptr<Statement[]> block_;
  int32_t size_ = 0, used_ = 0;
};

}  // namespace

std::shared_ptr<Statement> CompileStatement(const Interp& in, const Piece& piece) {
  auto st = std::make_shared<Statement>();
  FillStatement(in, piece, st.get());
  return st;
}

void CompileScript(Interp& in) {
  int32_t count = static_cast<int32_t>(in.pieces.size()) - 1;
  in.program.assign(in.pieces.size() + 1, &UnexaminedStatement());
  in.programData = in.program.data();
  in.programCursors = static_cast<int32_t>(in.pieces.size());
  StatementBlocks blocks;
  ExpressionMemo memo;
  for (int32_t i = 1; i <= count; ++i) {
    const Piece& piece = in.pieces[i];
    if (!piece.stmt) {
      piece.stmt = blocks.Next(count - i + 1);
      FillStatement(in, piece, piece.stmt.get());
    }
    Statement& st = *piece.stmt;
    in.program[i] = &st;
    if (st.kind != Statement::kCommand || st.command < 0) continue;
    if (!PrepareForm(in, st) && st.argText.size() <= kMaxCompiledLength) st.argExpr = memo.Compile(st.argText);
    int args = st.further;
    for (int k = 1; k <= args && i + k <= count; ++k) CompileArgument(in.pieces[i + k], memo);
    i += args;
  }
  CountPassOvers(in);
}

}  // namespace quorel
