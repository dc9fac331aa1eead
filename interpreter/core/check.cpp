#include "core/check.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <set>

#include "core/arity.h"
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

  void Run() {
    CheckBraces();
    CheckStatements();
    std::stable_sort(found_.begin(), found_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [line, text] : found_) report_.lines.push_back(std::move(text));
  }

 private:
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
      const Statement& st = StatementOf(in_, p);
      if (st.kind != Statement::kCommand) continue;
      if (st.command < 0) {
        Report(true, at, st.word + u" という命令は存在しません。", statement);
        continue;
      }
      TextView word = in_.commands[st.command].word;
      CheckCommand(word, st, at, statement);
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
        lineEnded = lineEnded || in_.pieces[i].lineEnd;
        if (in_.pieces[i++].lineEnd) ++line;
      }
    }
    for (const auto& [at, statement] : openLoops_) Report(true, at, u"/repeat without /loop", statement);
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
};

// The same file reached by different names is checked once.
std::string FileKey(const Text& path) {
  std::error_code error;
  auto canonical = std::filesystem::weakly_canonical(cp932::toUtf8(path), error);
  return error ? cp932::toUtf8(path) : canonical.string();
}

// Loads one script; false (with the problem reported) when it cannot be checked.
bool Load(Interp& in, const PendingScript& script, CheckReport& report) {
  in.scriptPath = script.path;
  in.currentCommand = script.linkFile.empty() ? TextView() : TextView(u"/link");
  try {
    LoadScript(in);
    return true;
  } catch (const ScriptErrorRaised& e) {
    report.lines.push_back(DiagnosticLine(script.shown, ShownLine(in), u"error", e.message, u""));
  } catch (const FatalBox& box) {
    report.lines.push_back(DiagnosticLine(script.shown, ShownLine(in), u"error", box.text, u""));
  } catch (const RuntimeFault& f) {
    if (script.linkFile.empty()) {
      report.lines.push_back(u"quorel: cannot read " + script.shown + u": " + f.description);
    } else {
      report.lines.push_back(DiagnosticLine(script.linkFile, script.linkLine, u"error",
                                            script.path + u": " + f.description, script.linkStatement));
    }
  }
  report.failed = true;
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
  while (!pending.empty()) {
    PendingScript script = std::move(pending.front());
    pending.pop_front();
    if (!seen.insert(FileKey(script.path)).second) continue;
    if (!Load(in, script, report)) continue;
    ScriptChecker(in, report, script.shown, pending).Run();
  }
  return report;
}

}  // namespace quorel
