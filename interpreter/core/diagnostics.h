// Editor-style lines "FILE:LINE: error: MESSAGE [STATEMENT]" for errors and the checker.
#pragma once
#include "core/faults.h"
#include "core/interp.h"

namespace quorel {

// The running script's path as the user named it: the start script as it was given
// on the command line, a linked script as its /link expression gave it.
const Text& ShownScriptPath(const Interp& in);
// The current statement as written: its piece, and for a command the argument pieces
// that follow it, joined by ",".
Text StatementAsWritten(const Interp& in);
// The same for the statement whose piece is at an index of the piece table.
Text StatementAt(const Interp& in, int32_t piece);
// The line an editor should show for the current statement: the line its command word
// (or its piece) starts on; while a file loads, the loader's line. Never a line past the
// end of the file, unlike the line the boxes count.
int32_t StatementLine(const Interp& in);
// The text on one line: each line break (CR, LF or CR LF) becomes one blank.
Text OnOneLine(TextView text);
void AppendOnOneLine(Text& out, TextView text);
// StatementAsWritten(in) on one line, appended to `out`.
void AppendStatementOnOneLine(const Interp& in, Text& out);
// "FILE:LINE: KIND: MESSAGE [STATEMENT]"; without " [STATEMENT]" when it is empty.
Text DiagnosticLine(const Text& file, int32_t line, TextView kind, TextView message,
                    TextView statement);

// The line of a script error (and of the not-enciphered box), at the line its box shows.
Text ScriptErrorLine(const Interp& in, const Text& message);
// The line of a run-time fault: "error: fault N: DESCRIPTION".
Text FaultLine(const Interp& in, const RuntimeFault& fault);

}  // namespace quorel
