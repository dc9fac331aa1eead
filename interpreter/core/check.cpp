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
};

// Checks one loaded script; constant /link targets go on `pending`.
class ScriptChecker {
 public:
  ScriptChecker(Interp& in, CheckReport& report, const Text& shown, std::deque<PendingScript>& pending)
      : in_(in), report_(report), shown_(shown), pending_(pending) {}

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
    for (const auto& [name, line, statement] : reads_) {
      if (stored.count(name) || !warned.insert(name).second) continue;
      Report(false, line, name + u" is read but no statement stores it (it reads as 0)", statement);
    }
    std::stable_sort(found_.begin(), found_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [line, text] : found_) report_.lines.push_back(std::move(text));
  }

 private:
  struct Read {
    Text name;
    int32_t line;
    Text statement;
  };
  void Report(bool error, int32_t line, TextView message, TextView statement) {
    found_.emplace_back(line, DiagnosticLine(shown_, line, error ? u"error" : u"warning", message, statement));
    if (error) report_.failed = true;
  }

  // A piece opens a block when it ends with "{" and closes one when it starts or ends
  // with "}" or holds "}else{" (which opens the next), as the skip of /if sees them.
  void CheckBraces() {
    std::vector<std::pair<int32_t, Text>> open;
    int32_t line = 1;
    for (size_t i = 1; i < in_.pieces.size(); ++i) {
      const Piece& p = in_.pieces[i];
      Text s = StripSpaces(p.text);
      if (!s.empty() && (s.front() == u'}' || s.back() == u'}' || s.find(u"}else{") != Text::npos)) {
        if (open.empty()) Report(false, line, u"\"}\" closes no block", Trimmed(p.text));
        else open.pop_back();
      }
      if (!s.empty() && s.back() == u'{') open.emplace_back(line, Trimmed(p.text));
      if (p.lineEnd) ++line;
    }
    for (const auto& [at, statement] : open) Report(true, at, u"[ } ]が存在しません。", statement);
  }

  void CheckStatements() {
    size_t end = in_.pieces.size() - 1;  // the end piece
    size_t i = 1;
    int32_t line = 1;
    while (i < end) {
      Text statement = StatementAt(in_, static_cast<int32_t>(i));
      const Piece& p = in_.pieces[i++];
      int32_t at = line;
      if (p.lineEnd) ++line;
      CheckPiece(p, at);
      const Statement& st = StatementOf(in_, p);
      if (st.kind == Statement::kAssign) AddUses(at, statement, [&](VariableUses& u) { AddAssignmentUses(st.trimmed, u); });
      if (st.kind != Statement::kCommand) continue;
      if (st.command < 0) {
        Report(true, at, st.word + u" という命令は存在しません。", statement);
        continue;
      }
      TextView word = in_.commands[st.command].word;
      CheckCommand(word, st, at, statement);
      std::vector<TextView> args{st.argText};
      bool lineEnded = p.lineEnd, warned = false;
      int further = FurtherArguments(word);
      for (int k = 0; k < further; ++k) {
        if (i == end) {
          Report(true, at, Text(word) + u": the script ends before its last argument", statement);
          break;
        }
        if (lineEnded && !warned) {
          Report(false, at, Text(word) + u": arguments run on into the next line", statement);
          warned = true;
        }
        CheckPiece(in_.pieces[i], line);
        args.push_back(in_.pieces[i].text);
        lineEnded = lineEnded || in_.pieces[i].lineEnd;
        if (in_.pieces[i++].lineEnd) ++line;
      }
      AddUses(at, statement, [&](VariableUses& u) { AddCommandUses(word, args, u); });
      if (!lineEnded) CheckExtraArguments(word, st, i, at, statement);
      else if (TakesNoArgument(word) && !StripSpaces(st.argText).empty()) ReportExtraArguments(word, at, statement);
    }
    for (const auto& [at, statement] : openLoops_) Report(true, at, u"/repeat without /loop", statement);
  }

  template <typename Add>
  void AddUses(int32_t line, const Text& statement, Add add) {
    size_t first = uses_.reads.size();
    add(uses_);
    for (size_t k = first; k < uses_.reads.size(); ++k) reads_.push_back({uses_.reads[k], line, statement});
  }

  // A code page 932 script ends its lines at CR LF only: an LF alone leaves the line open.
  void CheckLineFeeds() {
    if (in_.loadedUtf8 || in_.bareLineFeedLine == 0) return;
    Report(false, in_.bareLineFeedLine,
           u"an LF without CR does not end a line in a code page 932 script, so the lines from here "
           u"run together; save the file with CR LF line ends or as UTF-8 with the byte-order mark, "
           u"or run with --encoding utf-8",
           u"");
  }

  // A label with blanks behind its name cannot be reached: a jump looks for the name alone.
  void CheckLabels() {
    for (const Label& label : in_.labels) {
      if (label.name.empty() || label.name.back() != u' ') continue;
      Text bare = label.name.substr(0, label.name.find_last_not_of(u' ') + 1);
      Report(false, in_.pieces[label.piece].line,
             u"the label \"" + label.name + u"\" ends with blanks, so no jump to " + bare + u" finds it", u"");
    }
  }

  // What one piece shows on its own: an else written apart, a quote left open.
  void CheckPiece(const Piece& p, int32_t line) {
    Text squeezed;
    for (char16_t c : LowerCase(p.text))
      if (c != u' ' && c != u'\u3000') squeezed.push_back(c);
    bool elseLike = squeezed.rfind(u"}else", 0) == 0 || squeezed == u"else" || squeezed.rfind(u"else{", 0) == 0;
    if (elseLike && StripSpaces(p.text) != u"}else{")
      Report(false, line,
             u"an else is \"} else {\" alone on its line, in lower case with plain blanks; "
             u"as written it is passed over and the else branch runs too",
             Trimmed(p.text));
    if (std::count(p.text.begin(), p.text.end(), u'"') % 2 == 1 && line != openQuoteLine_) {
      openQuoteLine_ = line;
      Report(false, line,
             u"a double quote is left open (inside quotes too, a \";\" starts a comment and a \"{\" ends the piece)",
             Trimmed(p.text));
    }
  }

  // Pieces on the statement's line behind its last argument that are no statement of
  // their own are never run.
  void CheckExtraArguments(TextView word, const Statement& st, size_t next, int32_t line, const Text& statement) {
    const Text& last = in_.pieces[next - 1].text;
    if (!last.empty() && last.back() == u'{') return;
    if (TakesNoArgument(word) && !StripSpaces(st.argText).empty()) return ReportExtraArguments(word, line, statement);
    if (next >= in_.pieces.size() - 1) return;
    Text extra = Trimmed(in_.pieces[next].text);
    if (!extra.empty() && extra[0] != u'/' && extra[0] != u'$' && extra[0] != u'*' && extra[0] != u'}')
      ReportExtraArguments(word, line, statement + u"," + extra);
  }

  void ReportExtraArguments(TextView word, int32_t line, const Text& statement) {
    int takes = TakesNoArgument(word) ? 0 : FurtherArguments(word) + 1;
    Report(false, line,
           Text(word) + u" takes " + DecimalText(takes) + (takes == 1 ? u" argument" : u" arguments") +
               u"; the ones behind them are passed over",
           statement);
  }

  void CheckCommand(TextView word, const Statement& st, int32_t line, const Text& statement) {
    if (word == u"/go" || word == u"/gosub") {
      Text name = word == u"/go" ? GoLabelName(st.argText) : GosubLabelName(st.argText);
      if (!in_.labelIndex.count(name)) Report(true, line, name + u"というラベルは存在しません", statement);
    } else if (word == u"/repeat") {
      openLoops_.emplace_back(line, statement);
    } else if (word == u"/loop") {
      if (openLoops_.empty()) Report(false, line, u"ループが指定されていません。", statement);
      else openLoops_.pop_back();
    } else if (word == u"/link") {
      CheckLink(st, line, statement);
    }
  }

  // A constant name: literals and $@form, which holds this script's folder now.
  static bool IsConstant(TextView expression) {
    Text text = LowerCase(StripSpaces(expression));
    for (size_t at; (at = text.find(u"$@form")) != Text::npos;) text.erase(at, 6);
    return text.find(u'$') == Text::npos;
  }

  void CheckLink(const Statement& st, int32_t line, const Text& statement) {
    if (!IsConstant(st.argText)) return;
    Text path;
    try {
      path = ValueText(EvaluateOnce(in_.vars, st.argText));
    } catch (const ScriptErrorRaised& e) {
      return Report(true, line, e.message, statement);
    } catch (const RuntimeFault& f) {
      return Report(true, line, u"fault " + DecimalText(f.number) + u": " + f.description, statement);
    }
    int error = 0;
    int fd = path.find(u'\0') == Text::npos
                 ? regularfile::OpenForReading(in_.paths.ForReading(path).host, error)
                 : -1;
    if (fd < 0) return Report(true, line, path + u": " + FaultDescription(kFaultFileNotFound), statement);
    close(fd);
    pending_.push_back({path, path, shown_, line, statement});
  }

  static Text Trimmed(const Text& text) {
    size_t first = text.find_first_not_of(u' ');
    return first == Text::npos ? Text() : text.substr(first);
  }

  Interp& in_;
  CheckReport& report_;
  const Text& shown_;
  std::deque<PendingScript>& pending_;
  std::vector<std::pair<int32_t, Text>> openLoops_;  // line and statement of each open /repeat
  std::vector<std::pair<int32_t, Text>> found_;  // by line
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

// Loads one script; false (with the problem in `lines`) when it cannot be checked.
bool Load(Interp& in, const PendingScript& script, std::vector<Text>& lines) {
  in.scriptPath = script.path;
  in.currentCommand = script.linkFile.empty() ? TextView() : TextView(u"/link");
  try {
    LoadScript(in);
    return true;
  } catch (const ScriptErrorRaised& e) {
    lines.push_back(DiagnosticLine(script.shown, ShownLine(in), u"error", e.message, u""));
  } catch (const FatalBox& box) {
    lines.push_back(DiagnosticLine(script.shown, ShownLine(in), u"error", box.text, u""));
  } catch (const RuntimeFault& f) {
    if (script.linkFile.empty()) {
      lines.push_back(u"quorel: cannot read " + script.shown + u": " + f.description);
    } else {
      lines.push_back(DiagnosticLine(script.linkFile, script.linkLine, u"error",
                                            script.path + u": " + f.description, script.linkStatement));
    }
  }
  return false;
}

}  // namespace

CheckReport CheckScript(Interp& in) {
  CheckReport report;
  in.enciphered = EncipheredFlagFor(in.scriptArgumentPath);
  // Relative link names are taken from the game's folder, as when it runs.
  std::string start = in.paths.ForReading(in.scriptArgumentPath).host;
  in.paths.SetStartFolder(start.substr(0, start.rfind('/') + 1));
  std::deque<PendingScript> pending{{in.scriptArgumentPath, in.scriptArgument, u"", 0, u""}};
  std::set<std::string> seen;
  std::deque<Text> shown;  // the names the checkers refer to
  // In the order the scripts were reached: a checker, or the lines of a failed load.
  std::vector<std::pair<std::unique_ptr<ScriptChecker>, std::vector<Text>>> checked;
  std::set<Text> stored;
  while (!pending.empty()) {
    PendingScript script = std::move(pending.front());
    pending.pop_front();
    if (!seen.insert(FileKey(script.path)).second) continue;
    std::vector<Text> failure;
    if (!Load(in, script, failure)) {
      report.failed = true;
      checked.emplace_back(nullptr, std::move(failure));
      continue;
    }
    shown.push_back(script.shown);
    checked.emplace_back(std::make_unique<ScriptChecker>(in, report, shown.back(), pending), std::vector<Text>());
    checked.back().first->Run(stored);
  }
  for (auto& [checker, failure] : checked) {
    if (checker) checker->Finish(stored);
    for (Text& line : failure) report.lines.push_back(std::move(line));
  }
  return report;
}

}  // namespace quorel
