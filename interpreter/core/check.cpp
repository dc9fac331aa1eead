#include "core/check.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>

#include "core/arity.h"
#include "core/check_variables.h"
#include "core/diagnostics.h"
#include "core/run.h"
#include "core/startup.h"
#include "cp932.h"
#include "language/flow.h"
#include "regular_file.h"

namespace quorel {

namespace {

// A script waiting to be checked, and the /link that reached it.
struct PendingScript {
  Text path;   // as /link evaluated it (the start script: its full path)
  Text shown;  // as lines name it
  Text linkFile;
  int32_t linkLine = 0;
  Text linkStatement;
  Text linkPath;  // the linking script as /link evaluated it
  uint32_t linkOffset = 0;  // its /link piece
  int32_t linkFrom = 0, linkLength = 0;
};

// Where a finding points: part of a piece's text (piece 0: the whole line).
struct Place {
  int32_t piece = 0;
  int32_t from = 0, length = 0;
};

bool EndsNameAt(const Text& text, size_t at) {
  return at >= text.size() || TextView(u"+-*/%^&|~=<>![]\"{} ,)").find(text[at]) != TextView::npos;
}

// Checks one loaded script; constant /link targets go on `pending`.
class ScriptChecker {
 public:
  ScriptChecker(Interp& in, CheckReport& report, const Text& shown, const Text& path,
                std::deque<PendingScript>& pending)
      : in_(in), report_(report), shown_(shown), path_(path), pending_(pending) {}

  // Checks the loaded script; what it stores joins `stored`.
  void Run(std::set<Text>& stored) {
    CheckLineFeeds();
    CheckBraces();
    CheckLabels();
    CheckStatements();
    stored.insert(uses_.stores.begin(), uses_.stores.end());
  }

  // Once every script is checked: a variable read that none of them stores, then the
  // problems in line order.
  void Finish(const std::set<Text>& stored) {
    std::set<Text> warned;
    for (Read& read : reads_) {
      if (stored.count(read.name) || !warned.insert(read.name).second) continue;
      found_.push_back(std::move(read.finding));
    }
    std::stable_sort(found_.begin(), found_.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
    for (Finding& finding : found_) report_.findings.push_back(std::move(finding));
  }

 private:
  struct Read {
    Text name;
    Finding finding;  // reported when no script stores the name
  };

  Finding Made(const char* code, bool error, int32_t line, TextView message, TextView statement, Place place) {
    Finding f;
    f.code = code;
    f.error = error;
    f.file = shown_;
    f.path = path_;
    f.line = line;
    if (place.piece > 0) {
      f.hasOffset = true;
      f.offset = in_.pieces[place.piece].offset;
      f.from = place.from;
      f.length = place.length;
    }
    f.message = Text(message);
    f.statement = Text(statement);
    return f;
  }

  void Report(const char* code, bool error, int32_t line, TextView message, TextView statement, Place place) {
    found_.push_back(Made(code, error, line, message, statement, place));
    if (error) report_.failed = true;
  }

  // The piece's text from its first non-blank on.
  Place Whole(int32_t piece) const {
    const Text& text = in_.pieces[piece].text;
    size_t first = text.find_first_not_of(u' ');
    if (first == Text::npos) first = text.size();
    return {piece, static_cast<int32_t>(first), static_cast<int32_t>(text.size() - first)};
  }

  // The first place of `word` (compared in lower case) in the pieces from `first` on.
  Place WordIn(int32_t first, int count, TextView word) const {
    for (int32_t k = first; k < first + count && k < static_cast<int32_t>(in_.pieces.size()); ++k) {
      Text lowered = LowerCase(in_.pieces[k].text);
      size_t at = lowered.find(LowerCase(word));
      while (at != Text::npos && !EndsNameAt(lowered, at + word.size())) at = lowered.find(LowerCase(word), at + 1);
      if (at != Text::npos) return {k, static_cast<int32_t>(at), static_cast<int32_t>(word.size())};
    }
    return Whole(first);
  }

  // A statement's command word (or its whole piece when it has none).
  Place CommandWord(int32_t piece) const {
    Place place = Whole(piece);
    const Text& text = in_.pieces[piece].text;
    size_t end = text.find(u' ', place.from);
    if (end != Text::npos) place.length = static_cast<int32_t>(end) - place.from;
    return place;
  }

  // The text of a statement's own argument, behind its command word.
  Place ArgumentOf(int32_t piece) const {
    Place place = CommandWord(piece);
    const Text& text = in_.pieces[piece].text;
    size_t from = text.find_first_not_of(u' ', place.from + place.length);
    if (from == Text::npos) return place;
    return {piece, static_cast<int32_t>(from), static_cast<int32_t>(text.size() - from)};
  }

  // A piece opens a block when it ends with "{" and closes one when it starts or ends
  // with "}" or holds "}else{" (which opens the next), as the skip of /if sees them.
  void CheckBraces() {
    std::vector<Finding> open;
    int32_t line = 1;
    for (size_t i = 1; i < in_.pieces.size(); ++i) {
      const Piece& p = in_.pieces[i];
      Text s = StripSpaces(p.text);
      int32_t piece = static_cast<int32_t>(i);
      if (!s.empty() && (s.front() == u'}' || s.back() == u'}' || s.find(u"}else{") != Text::npos)) {
        if (open.empty()) Report("stray-brace", false, line, u"\"}\" closes no block", Trimmed(p.text), Whole(piece));
        else open.pop_back();
      }
      if (!s.empty() && s.back() == u'{')
        open.push_back(Made("unclosed-brace", true, line, u"[ } ]が存在しません。", Trimmed(p.text), Whole(piece)));
      if (p.lineEnd) ++line;
    }
    for (Finding& finding : open) {
      found_.push_back(std::move(finding));
      report_.failed = true;
    }
  }

  void CheckStatements() {
    size_t end = in_.pieces.size() - 1;  // the end piece
    size_t i = 1;
    int32_t line = 1;
    while (i < end) {
      Text statement = StatementAt(in_, static_cast<int32_t>(i));
      int32_t piece = static_cast<int32_t>(i);
      const Piece& p = in_.pieces[i++];
      int32_t at = line;
      if (p.lineEnd) ++line;
      CheckPiece(piece, at);
      const Statement& st = StatementOf(in_, p);
      if (st.kind == Statement::kAssign)
        AddUses(at, statement, piece, 1, [&](VariableUses& u) { AddAssignmentUses(st.trimmed, u); });
      if (st.kind != Statement::kCommand) continue;
      if (st.command < 0) {
        Report("unknown-command", true, at, st.word + u" という命令は存在しません。", statement, CommandWord(piece));
        continue;
      }
      TextView word = in_.commands[st.command].word;
      CheckCommand(word, st, piece, at, statement);
      std::vector<TextView> args{st.argText};
      bool lineEnded = p.lineEnd, warned = false;
      int further = FurtherArguments(word);
      for (int k = 0; k < further; ++k) {
        if (i == end) {
          Report("script-ends", true, at, Text(word) + u": the script ends before its last argument", statement,
                 CommandWord(piece));
          break;
        }
        if (lineEnded && !warned) {
          Report("run-on", false, at, Text(word) + u": arguments run on into the next line", statement,
                 CommandWord(piece));
          warned = true;
        }
        CheckPiece(static_cast<int32_t>(i), line);
        args.push_back(in_.pieces[i].text);
        lineEnded = lineEnded || in_.pieces[i].lineEnd;
        if (in_.pieces[i++].lineEnd) ++line;
      }
      AddUses(at, statement, piece, 1 + further, [&](VariableUses& u) { AddCommandUses(word, args, u); });
      if (!lineEnded) CheckExtraArguments(word, st, piece, i, at, statement);
      else if (TakesNoArgument(word) && !StripSpaces(st.argText).empty())
        ReportExtraArguments(word, at, statement, ArgumentOf(piece));
    }
    for (Finding& finding : openLoops_) {
      found_.push_back(std::move(finding));
      report_.failed = true;
    }
  }

  template <typename Add>
  void AddUses(int32_t line, const Text& statement, int32_t piece, int pieces, Add add) {
    size_t first = uses_.reads.size();
    add(uses_);
    for (size_t k = first; k < uses_.reads.size(); ++k) {
      const Text& name = uses_.reads[k];
      Text message = name + u" is read but no statement stores it (it reads as 0)";
      reads_.push_back({name, Made("never-stored", false, line, message, statement, WordIn(piece, pieces, name))});
    }
  }

  // A code page 932 script ends its lines at CR LF only: an LF alone leaves the line open.
  void CheckLineFeeds() {
    if (in_.loadedUtf8 || in_.bareLineFeedLine == 0) return;
    Report("line-feed", false, in_.bareLineFeedLine,
           u"an LF without CR does not end a line in a code page 932 script, so the lines from here "
           u"run together; save the file with CR LF line ends or as UTF-8 with the byte-order mark, "
           u"or run with --encoding utf-8",
           u"", {});
    Finding& f = found_.back();
    f.hasOffset = true;
    f.offset = in_.bareLineFeedOffset;
    f.length = 1;
  }

  // A label with blanks behind its name cannot be reached: a jump looks for the name alone.
  void CheckLabels() {
    for (const Label& label : in_.labels) {
      if (label.name.empty() || label.name.back() != u' ') continue;
      Text bare = label.name.substr(0, label.name.find_last_not_of(u' ') + 1);
      Report("label-blanks", false, in_.pieces[label.piece].line,
             u"the label \"" + label.name + u"\" ends with blanks, so no jump to " + bare + u" finds it", u"",
             Whole(label.piece));
    }
  }

  // What one piece shows on its own: an else written apart, a quote left open.
  void CheckPiece(int32_t piece, int32_t line) {
    const Piece& p = in_.pieces[piece];
    Text squeezed;
    for (char16_t c : LowerCase(p.text))
      if (c != u' ' && c != u'\u3000') squeezed.push_back(c);
    bool elseLike = squeezed.rfind(u"}else", 0) == 0 || squeezed == u"else" || squeezed.rfind(u"else{", 0) == 0;
    if (elseLike && StripSpaces(p.text) != u"}else{")
      Report("else-form", false, line,
             u"an else is \"} else {\" alone on its line, in lower case with plain blanks; "
             u"as written it is passed over and the else branch runs too",
             Trimmed(p.text), Whole(piece));
    if (std::count(p.text.begin(), p.text.end(), u'"') % 2 == 1 && line != openQuoteLine_) {
      openQuoteLine_ = line;
      Report("open-quote", false, line,
             u"a double quote is left open (inside quotes too, a \";\" starts a comment and a \"{\" ends the piece)",
             Trimmed(p.text), Whole(piece));
    }
  }

  // Pieces on the statement's line behind its last argument that are no statement of
  // their own are never run.
  void CheckExtraArguments(TextView word, const Statement& st, int32_t piece, size_t next, int32_t line,
                           const Text& statement) {
    const Text& last = in_.pieces[next - 1].text;
    if (!last.empty() && last.back() == u'{') return;
    if (TakesNoArgument(word) && !StripSpaces(st.argText).empty())
      return ReportExtraArguments(word, line, statement, ArgumentOf(piece));
    if (next >= in_.pieces.size() - 1) return;
    Text extra = Trimmed(in_.pieces[next].text);
    if (!extra.empty() && extra[0] != u'/' && extra[0] != u'$' && extra[0] != u'*' && extra[0] != u'}')
      ReportExtraArguments(word, line, statement + u"," + extra, Whole(static_cast<int32_t>(next)));
  }

  void ReportExtraArguments(TextView word, int32_t line, const Text& statement, Place place) {
    int takes = TakesNoArgument(word) ? 0 : FurtherArguments(word) + 1;
    Report("extra-arguments", false, line,
           Text(word) + u" takes " + DecimalText(takes) + (takes == 1 ? u" argument" : u" arguments") +
               u"; the ones behind them are passed over",
           statement, place);
  }

  void CheckCommand(TextView word, const Statement& st, int32_t piece, int32_t line, const Text& statement) {
    if (word == u"/go" || word == u"/gosub") {
      Text name = word == u"/go" ? GoLabelName(st.argText) : GosubLabelName(st.argText);
      if (!in_.labelIndex.count(name))
        Report("missing-label", true, line, name + u"というラベルは存在しません", statement, ArgumentOf(piece));
    } else if (word == u"/repeat") {
      openLoops_.push_back(
          Made("unclosed-repeat", true, line, u"/repeat without /loop", statement, CommandWord(piece)));
    } else if (word == u"/loop") {
      if (openLoops_.empty())
        Report("stray-loop", false, line, u"ループが指定されていません。", statement, CommandWord(piece));
      else
        openLoops_.pop_back();
    } else if (word == u"/link") {
      CheckLink(st, piece, line, statement);
    }
  }

  // A constant name: literals and $@form, which holds this script's folder now.
  static bool IsConstant(TextView expression) {
    Text text = LowerCase(StripSpaces(expression));
    for (size_t at; (at = text.find(u"$@form")) != Text::npos;) text.erase(at, 6);
    return text.find(u'$') == Text::npos;
  }

  void CheckLink(const Statement& st, int32_t piece, int32_t line, const Text& statement) {
    if (!IsConstant(st.argText)) return;
    Place argument = ArgumentOf(piece);
    Text path;
    try {
      path = ValueText(EvaluateOnce(in_.vars, st.argText));
    } catch (const ScriptErrorRaised& e) {
      return Report("link-error", true, line, e.message, statement, argument);
    } catch (const RuntimeFault& f) {
      return Report("link-error", true, line, u"fault " + DecimalText(f.number) + u": " + f.description, statement,
                    argument);
    }
    if (path.find(u'\0') != Text::npos || !Readable(in_.paths.ForReading(path).host))
      return Report("missing-link", true, line, path + u": " + FaultDescription(kFaultFileNotFound), statement,
                    argument);
    pending_.push_back({path, path, shown_, line, statement, path_, in_.pieces[piece].offset, argument.from,
                        argument.length});
  }

  bool Readable(const std::string& host) const {
    if (in_.scriptTexts) return in_.scriptTexts->Read(host).has_value();
    int error = 0;
    int fd = regularfile::OpenForReading(host, error);
    if (fd >= 0) close(fd);
    return fd >= 0;
  }

  static Text Trimmed(const Text& text) {
    size_t first = text.find_first_not_of(u' ');
    return first == Text::npos ? Text() : text.substr(first);
  }

  Interp& in_;
  CheckReport& report_;
  const Text& shown_;
  const Text& path_;
  std::deque<PendingScript>& pending_;
  std::vector<Finding> openLoops_;  // what each open /repeat reports when no /loop closes it
  std::vector<Finding> found_;
  VariableUses uses_;
  std::vector<Read> reads_;
  int32_t openQuoteLine_ = 0;
};

// The same file reached by different names is checked once.
std::string FileKey(const Text& path) {
  std::error_code error;
  auto canonical = std::filesystem::weakly_canonical(cp932::toUtf8(path), error);
  return error ? cp932::toUtf8(path) : canonical.string();
}

// A finding of a script that failed to load, at no piece.
Finding LoadFailure(const PendingScript& script, int32_t line, const char* code, TextView message) {
  Finding f;
  f.code = code;
  f.error = true;
  f.file = script.shown;
  f.path = script.path;
  f.line = line;
  f.message = Text(message);
  return f;
}

// Loads one script; false (with the problem in `failure`) when it cannot be checked.
bool Load(Interp& in, const PendingScript& script, Finding& failure) {
  in.scriptPath = script.path;
  in.currentCommand = script.linkFile.empty() ? TextView() : TextView(u"/link");
  try {
    LoadScript(in);
    return true;
  } catch (const ScriptErrorRaised& e) {
    failure = LoadFailure(script, ShownLine(in), "load-error", e.message);
  } catch (const FatalBox& box) {
    failure = LoadFailure(script, ShownLine(in), "load-error", box.text);
  } catch (const RuntimeFault& f) {
    if (script.linkFile.empty()) {
      failure = LoadFailure(script, 0, "unreadable", f.description);
    } else {
      // The /link that names it is at fault.
      failure = LoadFailure(script, script.linkLine, "missing-link", script.path + u": " + f.description);
      failure.file = script.linkFile;
      failure.path = script.linkPath;
      failure.statement = script.linkStatement;
      failure.hasOffset = true;
      failure.offset = script.linkOffset;
      failure.from = script.linkFrom;
      failure.length = script.linkLength;
    }
  }
  return false;
}

}  // namespace

Text FindingLine(const Finding& f) {
  if (f.line == 0) return u"quorel: cannot read " + f.file + u": " + f.message;
  return DiagnosticLine(f.file, f.line, f.error ? u"error" : u"warning", f.message, f.statement);
}

CheckReport CheckScript(Interp& in, const CheckedScript& loaded) {
  CheckReport report;
  in.enciphered = EncipheredFlagFor(in.scriptArgumentPath);
  // Relative link names are taken from the game's folder, as when it runs.
  std::string start = in.paths.ForReading(in.scriptArgumentPath).host;
  in.paths.SetStartFolder(start.substr(0, start.rfind('/') + 1));
  std::deque<PendingScript> pending(1);
  pending[0].path = in.scriptArgumentPath;
  pending[0].shown = in.scriptArgument;
  std::set<std::string> seen;
  std::deque<Text> names;  // the names and paths the checkers refer to
  // In the order the scripts were reached: a checker, or the finding of a failed load.
  std::vector<std::pair<std::unique_ptr<ScriptChecker>, Finding>> checked;
  std::set<Text> stored;
  while (!pending.empty()) {
    PendingScript script = std::move(pending.front());
    pending.pop_front();
    if (!seen.insert(FileKey(script.path)).second) continue;
    Finding failure;
    if (!Load(in, script, failure)) {
      report.failed = true;
      checked.emplace_back(nullptr, std::move(failure));
      continue;
    }
    names.push_back(script.shown);
    const Text& shown = names.back();
    names.push_back(script.path);
    checked.emplace_back(std::make_unique<ScriptChecker>(in, report, shown, names.back(), pending), Finding());
    checked.back().first->Run(stored);
    if (loaded) loaded(in, script.path);
  }
  for (auto& [checker, failure] : checked) {
    if (checker) checker->Finish(stored);
    else report.findings.push_back(std::move(failure));
  }
  for (const Finding& finding : report.findings) report.lines.push_back(FindingLine(finding));
  return report;
}

}  // namespace quorel
