#include "core/diagnostics.h"

#include <algorithm>

#include "core/run.h"

namespace quorel {

namespace {

// Errors while a file loads belong to no statement of it.
Text StatementShown(const Interp& in) { return in.loading ? Text() : StatementAsWritten(in); }

// The index of the current statement's piece: at most its arguments behind the cursor; 0 when
// it is not there (after a jump or a new load).
int32_t StatementPiece(const Interp& in, int further) {
  for (int32_t k = in.pieceCursor; k >= 1 && k >= in.pieceCursor - further; --k)
    if (in.PieceAt(k).stmt.get() == in.currentStatement) return k;
  return 0;
}

Text ErrorLine(const Interp& in, const Text& message) {
  if (in.scriptPath.empty()) return u"quorel: error: " + OnOneLine(message);
  return DiagnosticLine(ShownScriptPath(in), StatementLine(in), u"error", message, StatementShown(in));
}

// The last line of the loaded file: the line of its last piece before the end piece
// (which stands on a line of its own when the file ends with a line end).
int32_t LastLine(const Interp& in) {
  size_t end = in.pieces.size() - 1;
  return end >= 2 ? std::max(in.pieces[end - 1].line, 1) : 1;
}

}  // namespace

int32_t StatementLine(const Interp& in) {
  if (in.loading || in.pieces.size() < 2) return ShownLine(in);
  int32_t line = ShownLine(in);
  if (const Statement* st = in.currentStatement) {
    int32_t at = StatementPiece(in, st->further);
    if (at > 0 && at < static_cast<int32_t>(in.pieces.size())) line = in.pieces[at].line;
  }
  return std::clamp(line, 1, LastLine(in));
}

namespace {

// The statement at piece `at` as written, part by part: its text, then each argument
// piece that follows it, to be joined by ",".
template <typename Part>
void ForEachWrittenPart(const Interp& in, int32_t at, Part part) {
  const Statement& st = StatementOf(in, in.PieceAt(at));
  part(TextView(st.trimmed));
  for (int k = 1; k <= st.further; ++k) {
    const Text& piece = in.PieceAt(at + k).text;
    if (piece.size() == 1 && piece[0] == u'\0') break;  // the end piece
    part(TextView(piece));
  }
}

// The current statement's parts as written (StatementAsWritten).
template <typename Part>
void ForEachCurrentPart(const Interp& in, Part part) {
  const Statement* st = in.currentStatement;
  if (!st) return part(in.CurrentStatementText());
  int32_t at = StatementPiece(in, st->further);
  if (at == 0) return part(TextView(st->trimmed));
  ForEachWrittenPart(in, at, part);
}

// Appends to `out` the parts that `walk` gives, joined by ",", each through `append`.
template <typename Walk, typename Append>
void AppendJoined(Text& out, Walk walk, Append append) {
  bool first = true;
  walk([&](TextView part) {
    if (!first) out += u',';
    append(out, part);
    first = false;
  });
}

void AppendAsIs(Text& out, TextView part) { out += part; }

}  // namespace

Text StatementAt(const Interp& in, int32_t at) {
  Text text;
  AppendJoined(text, [&](auto part) { ForEachWrittenPart(in, at, part); }, AppendAsIs);
  return text;
}

Text StatementAsWritten(const Interp& in) {
  Text text;
  AppendJoined(text, [&](auto part) { ForEachCurrentPart(in, part); }, AppendAsIs);
  return text;
}

// No line break spans the "," between parts: each part goes on one line by itself.
void AppendStatementOnOneLine(const Interp& in, Text& out) {
  AppendJoined(out, [&](auto part) { ForEachCurrentPart(in, part); }, AppendOnOneLine);
}

const Text& ShownScriptPath(const Interp& in) {
  if (!in.scriptArgument.empty() && in.scriptPath == in.scriptArgumentPath) return in.scriptArgument;
  return in.scriptPath;
}

void AppendOnOneLine(Text& out, TextView text) {
  out.reserve(out.size() + text.size());
  const char16_t* c = text.data();
  size_t run = 0;  // where the characters not appended yet begin
  for (size_t i = 0; i < text.size(); ++i) {
    if (c[i] != u'\r' && c[i] != u'\n') continue;
    out.append(c + run, i - run);  // the run up to this line break, at once
    out.push_back(u' ');
    if (c[i] == u'\r' && i + 1 < text.size() && c[i + 1] == u'\n') ++i;
    run = i + 1;
  }
  out.append(c + run, text.size() - run);
}

Text OnOneLine(TextView text) {
  Text line;
  AppendOnOneLine(line, text);
  return line;
}

Text DiagnosticLine(const Text& file, int32_t line, TextView kind, TextView message,
                    TextView statement) {
  Text text = file + u":" + DecimalText(line) + u": " + Text(kind) + u": " + OnOneLine(message);
  if (!statement.empty()) text += u" [" + OnOneLine(statement) + u"]";
  return text;
}

Text ScriptErrorLine(const Interp& in, const Text& message) { return ErrorLine(in, message); }

Text FaultLine(const Interp& in, const RuntimeFault& fault) {
  return ErrorLine(in, u"fault " + DecimalText(fault.number) + u": " + fault.description);
}

}  // namespace quorel
