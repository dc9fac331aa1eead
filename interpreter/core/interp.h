// The interpreter's whole state, passed explicitly to every part of it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <random>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/host.h"
#include "core/transcript.h"
#include "language/assignment.h"
#include "language/block_skip.h"
#include "language/variables.h"
#include "paths.h"
#include "scriptformat.h"

namespace quorel {

constexpr int32_t kMaxPieces = 10000;
constexpr int32_t kMaxLabels = 1000;
constexpr int kMaxGosubDepth = 20;
constexpr int kMaxLoopDepth = 10;
constexpr int kMaxLinkDepth = 20;
constexpr const char16_t* kVersionText = u"0.98.2";

struct Statement;

// Where scripts are read when they are not read from the disk: host path -> bytes.
class ScriptTexts {
 public:
  virtual ~ScriptTexts() = default;
  // The bytes of the script at a host path; nothing when there is no such file.
  virtual std::optional<std::string> Read(const std::string& host) = 0;
};

// One piece of the loaded script, with what has been worked out from its text.
struct Piece {
  Text text;
  bool lineEnd = false;
  int32_t line = 0;  // the source line the piece starts on
  uint32_t offset = 0;  // the byte of the file its text starts at (for editors)
  mutable std::shared_ptr<Expr> expr;       // the text as an expression, once compiled
  mutable std::shared_ptr<Statement> stmt;  // the text as a statement, once examined
  mutable std::shared_ptr<const Target> target;  // the text as a result variable, once compiled
};

// A command argument: its text, and where its compiled forms are kept.
struct Arg {
  const Text* text;
  std::shared_ptr<Expr>* compiled;
  std::shared_ptr<const Target>* target;  // as a result variable
  const Text& Raw() const { return *text; }
};

struct Label {
  Text name;
  int32_t piece;
  int32_t line;
};

struct GosubEntry { int32_t cursor; int32_t line; };
struct LoopEntry {
  int32_t cursor;
  int32_t line;
  Text counter;
  int32_t end;
  std::shared_ptr<const Target> target;  // the counter, compiled once
  int32_t slot = 0;  // the counter's slot when it is a plain variable that /loop may write
};
struct LinkEntry { int32_t cursor; int32_t line; Text path; };

struct Interp;
using Handler = void (*)(Interp&, Arg, int mode);

struct CommandEntry {
  const char16_t* word;
  Handler handler;
  int mode;
};

class Pages;     // the eight drawing pages (graphics)
class DataFile;  // the one external data file (input)
class Sound;     // the music device and sound effects (sound)
class Trace;     // the --trace log (core/trace.h)

struct Statement {
  enum Kind : uint8_t { kEnd, kElse, kCommand, kAssign, kNothing };
  // What the main loop does with it: the commands it runs itself, and the
  // assignments of numbers to a plain variable, which it works out in place.
  enum Op : uint8_t {
    kOpNothing, kOpEnd, kOpElse, kOpCommand, kOpAssign, kOpNumberAssign, kOpCopy, kOpAppend, kOpElementAssign,
    kOpLoop, kOpIf, kOpGo, kOpGosub, kOpRet,
    kOpIfText,  // /if comparing one plain variable with a string literal
    kOpExamine,  // a piece not examined as a statement yet
  };
  Kind kind = kNothing;
  Op op = kOpNothing;
  bool lineEnd = false;        // the piece's own: the line count goes up by it
  // The pieces right behind this one that do nothing when run (labels, closing
  // braces, empty pieces), and the line ends among them: the main loop passes over
  // them at once when it goes on from this piece.
  int32_t passOver = 0;
  int32_t passLines = 0;
  // kOpNumberAssign, kOpCopy and kOpAppend: the target's slot once found, and the
  // value's terms, its one operand or the operand appended (in `assignment`);
  // kOpIfText: the compared variable's slot once found.
  mutable int32_t targetSlot = 0;
  const NumberTerm* terms = nullptr;
  const NumberTerm* termsEnd = nullptr;
  const Operand* source = nullptr;
  // kOpElementAssign: the number terms of the target's index; the value's terms, or
  // its one operand (`source`).
  const NumberTerm* indexTerms = nullptr;
  const NumberTerm* indexEnd = nullptr;
  mutable std::shared_ptr<const void> extra;  // a handler's own form of the argument
  // kOpIf, kOpIfText and kOpElse: the skip over the block once the plain run has
  // found it (`to` 0 before), kept here so that the main loop reads it at once.
  mutable BlockSkip skip;
  std::shared_ptr<Assignment> assignment;
  TextView commandWord;        // the table's word, for CurrentCommand
  TextView trimmed;            // the piece's text without its leading blanks (the
                               // piece holds its statement, and its text stays)
  // What the skips over blocks read of the piece without any blank outside double
  // quotes: whether it holds a "{", a "}" or "}else{", ends with "}", starts with "/if".
  struct BlockMarks {
    bool opens = false, closes = false, holdsElse = false, endsClosed = false, startsIf = false;
  } marks;
  Text word;                   // an unknown command word as written
  Text lowered;                // the same lower-cased
  int command = -1;            // index in the command table, -1 when not there
  int further = 0;             // a known command's argument pieces after this one
  Text argText;                // the text behind the first blank
  std::shared_ptr<Expr> argExpr;
  mutable std::shared_ptr<const Target> argTarget;  // the argument as a result variable
};

// A statement's own argument, as its command's handler takes it.
inline Arg ArgOf(const Statement& st) {
  return Arg{&st.argText, const_cast<std::shared_ptr<Expr>*>(&st.argExpr), &st.argTarget};
}

struct Interp {
  Interp();
  // With a variable table used before (a run resets it at its start), which saves
  // making one of ten thousand slots anew.
  explicit Interp(VariableTable&& used);
  ~Interp();

  Host* host = nullptr;
  Transcript* transcript = nullptr;
  Pages* pages = nullptr;
  std::span<const CommandEntry> commands;
  bool headless = false;
  Trace* trace = nullptr;  // set only when tracing

  Text appFolder;
  Text scriptPath;
  Text scriptArgument;      // the start script as named on the command line,
  Text scriptArgumentPath;  // and as the full path it became
  Text scriptFolder;
  int enciphered = 0;
  uint8_t keyByte = 0;
  scriptformat::Encoding encoding = scriptformat::Encoding::kGuess;  // of every plain script
  bool loadedUtf8 = false;       // the script loaded last was read as UTF-8
  int32_t bareLineFeedLine = 0;  // the line of its first LF that ended no line; 0: none
  uint32_t bareLineFeedOffset = 0;  // and the byte it is at
  // Script files read from memory in place of the disk (an editor's buffers); null: the disk.
  ScriptTexts* scriptTexts = nullptr;
  paths::Resolver paths;  // file names as scripts write them -> names on disk

  std::vector<Piece> pieces;  // entry 0 unused; entries after the loaded ones are empty
  // The statement of each piece by its index, once compiled, and UnexaminedStatement()
  // before, with one such entry after the last piece. The main loop reads it through
  // programData while the cursor is below programCursors, and ProgramBeyond() after
  // a move past the pieces.
  std::vector<const Statement*> program;
  const Statement* const* programData = nullptr;
  int32_t programCursors = 0;
  std::vector<Label> labels;
  std::unordered_map<Text, int32_t> labelIndex;  // name -> first label with it
  int64_t statementBudget = 0;  // statements left to run before the run ends; 0: no limit
  int32_t pieceCursor = 0;
  int32_t sourceLine = 1;
  bool loading = false;

  TextView currentCommand;
  const Statement* currentStatement = nullptr;
  Text savedStatement;  // the statement text kept across a reload of the pieces

  VariableTable vars;
  std::vector<GosubEntry> gosubStack;
  std::vector<LoopEntry> loopStack;
  std::vector<LinkEntry> linkStack;

  std::unique_ptr<DataFile> dataFile;
  std::shared_ptr<Sound> sound;  // made at the first use of sound
  int16_t mouseX = 0;
  int16_t mouseY = 0;
  std::mt19937_64 random;

  // The piece at an index, an empty piece for the entries after the script.
  const Piece& PieceAt(int32_t index) const;
  TextView CurrentStatementText() const;
  // Keeps the current statement's text before the pieces are replaced.
  void SaveCurrentStatement();
  // Empties the program table, before the pieces its statements belong to go.
  void ClearProgram();
  // A uniform random number in [0, 1).
  double NextRandom();
};

}  // namespace quorel
