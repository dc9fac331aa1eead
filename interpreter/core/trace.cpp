/*
 * Writes the trace log. WriteStatement writes the file name, the line and the current statement on
 * one line, and Stored writes each variable with its new value, indented below that line. Each
 * line is built in line_, and WriteLine writes it as UTF-8 bytes.
 */
#include "core/trace.h"

#include "core/diagnostics.h"
#include "core/run.h"
#include "cp932.h"

namespace quorel {

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

bool Trace::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  // Line by line, so that the trace of a run that is killed is complete.
  if (file_) std::setvbuf(file_, nullptr, _IOLBF, 0);
  return file_ != nullptr;
}

void Trace::WriteLine() {
  // Nothing is written when Open failed or was never called.
  if (!file_) return;
  std::string bytes = cp932::toUtf8(line_);
  bytes.push_back('\n');
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
}

void Trace::WriteStatement(const Interp& in) {
  line_ = ShownScriptPath(in);
  line_ += u':';
  line_ += DecimalText(StatementLine(in));
  line_ += u": ";
  AppendStatementOnOneLine(in, line_);
  WriteLine();
}

void Trace::Stored(const Text& variable, const ScriptValue& value) {
  line_.assign(u"  ");
  line_ += variable;
  line_ += u" = ";
  // Strings are quoted; numbers are written as ValueText gives them.
  if (value.isString) {
    line_ += u'"';
    AppendOnOneLine(line_, value.text);
    line_ += u'"';
  } else {
    AppendOnOneLine(line_, ValueText(value));
  }
  WriteLine();
}

void TraceStatement(Interp& in, const Statement& st) {
  // Other kinds of statement leave no line in the trace.
  if (st.kind == Statement::kCommand || st.kind == Statement::kAssign) in.trace->WriteStatement(in);
}

}  // namespace quorel
