// The scripts of a game as the checker sees them: its findings, and an outline of each
// script (pieces, statements, labels, variables) for the editor's questions.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/check.h"
#include "documents.h"
#include "server.h"

namespace quorel::lsp {

// A span of a piece's text: UTF-16 units from its start.
struct Span {
  int32_t piece = 0;
  int32_t from = 0, length = 0;
};

struct OutlineStatement {
  int32_t piece = 0;
  Text word;        // the command word in lower case; empty for an assignment
  bool known = false;
  int further = 0;  // the argument pieces after it
};

struct VariablePlace {
  Text name;  // lower-cased, "$" included
  Span span;
  bool store = false;
};

// One loaded script.
struct ScriptOutline {
  std::string path;   // host path
  std::string bytes;  // as loaded
  bool cp932 = false;
  LineIndex lines;    // over `bytes`
  std::vector<Piece> pieces;  // text, offset and line only; entry 0 unused
  std::vector<OutlineStatement> statements;
  std::vector<Label> labels;
  std::set<Text> subroutines;  // labels some /gosub names
  std::vector<VariablePlace> variables;  // every "$name" written, in order
  std::map<Text, Text> arraySizes;        // /array's size expression by name

  Range RangeOf(Span span) const;
  Range RangeOf(uint32_t offset, int32_t from, int32_t length) const;
  // The piece and the unit in its text at a position; piece 0 when none.
  Span SpanAt(Position p) const;
  // The statement a piece belongs to (as its command or one of its arguments), and the
  // argument index (0: its own); nullptr when none.
  const OutlineStatement* StatementOfPiece(int32_t piece, int& argument) const;
};

// The scripts reached from a start script through constant /link names.
struct Analysis {
  std::string start;  // the start script's path
  std::vector<Finding> findings;
  std::vector<std::string> hosts;  // the host path of each finding's script
  std::vector<std::unique_ptr<ScriptOutline>> scripts;  // in the order reached
  const ScriptOutline* Find(const std::string& path) const;
};

// Script bytes by host path: open documents first (as the file on disk would hold
// them), then the file source.
class ScriptBytes : public ScriptTexts {
 public:
  ScriptBytes(const std::map<std::string, Document>& documents, FileSource& files)
      : documents_(documents), files_(files) {}
  std::optional<std::string> Read(const std::string& host) override;
  // Whether the bytes Read gave for a host path are code page 932 (an editor shows
  // them decoded).
  bool Cp932(const std::string& host) const;

 private:
  struct Entry {
    std::optional<std::string> bytes;
    bool cp932 = false;
  };
  const std::map<std::string, Document>& documents_;
  FileSource& files_;
  std::map<std::string, Entry> cache_;
};

// `encoding` reads every plain script as --encoding does (kGuess: as quorel guesses).
Analysis Analyze(const std::string& startPath, ScriptBytes& bytes,
                 scriptformat::Encoding encoding = scriptformat::Encoding::kGuess);

// True for the characters that end a variable's name where it is written (operators,
// brackets, quotes, braces, blanks, the piece separators).
bool EndsVariableName(char16_t c);

// True when UTF-8 text looks like code page 932 bytes read as Latin-1.
bool LooksLikeMisreadCp932(std::string_view text);

}  // namespace quorel::lsp
