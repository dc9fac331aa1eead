// The editor's questions about a script: hover, completion, definition, symbols,
// references and renames, signature help, folding, inlay hints, quick fixes, links.
#include <algorithm>

#include "command_help.h"
#include "core/commands.h"
#include "cp932.h"
#include "language/flow.h"
#include "workspace.h"

namespace quorel::lsp {

namespace {

// JSON-RPC's invalid-params error code; Rename throws it when a new name breaks the naming rules
// it checks.
constexpr int kInvalidParams = -32602;
// The protocol's request-failed error code; Renamable throws it for reserved "$@" variables.
constexpr int kRequestFailed = -32803;

// Where a request points: its document, and the script outline around it.
struct At {
  const Document* document = nullptr;
  const Analysis* analysis = nullptr;
  // Every handler that reads the outline tests it for null first and then answers with null or an
  // empty array.
  const ScriptOutline* script = nullptr;
  Position position;
};

At Locate(const Workspace& w, const Json& params, bool withPosition = true) {
  At at;
  at.document = &w.DocumentOf(params);
  at.analysis = w.AnalysisOf(at.document->path, &at.script);
  if (withPosition) at.position = PositionOf(params.at("position"));
  return at;
}

// A word of a script under a position, and what it is.
struct Token {
  enum Kind { kNone, kCommand, kVariable, kLabel, kFile } kind = kNone;
  // Cases: Hover, Definition, References and Rename compare this text against label, variable and
  // command names, so its form must match those names exactly.
  Text text;  // a command word or variable in lower case; a label with its "*"; a file name
  Span span;  // the word in its piece
  // The statement the piece belongs to, or null; `argument` is the piece's index within it as
  // StatementOfPiece reports it, where 0 is the piece that holds the command word.
  const OutlineStatement* statement = nullptr;
  int argument = 0;
};

// Only the space character counts as blank. Returning the size instead of npos lets callers
// compare against the text's length or take a substring without a special case.
size_t FirstNonBlank(const Text& text, size_t from = 0) {
  size_t at = text.find_first_not_of(u' ', from);
  return at == Text::npos ? text.size() : at;
}

// The end of a statement's command word in its piece.
size_t WordEnd(const Text& text) {
  // Example: for "  /go *a", first is 2 and the blank after the word is at 5, so the word is [2,
  // 5).
  size_t first = FirstNonBlank(text);
  size_t end = text.find(u' ', first);
  return end == Text::npos ? text.size() : end;
}

// A command's first argument: its piece behind the blank that ends the word at `end`.
TextView ArgumentText(const Text& text, size_t end) { return TextView(text).substr(std::min(end + 1, text.size())); }

// The argument index of a command's file name, -1 when it takes none.
int FileArgument(TextView word) {
  // The comparison is exact, so callers pass the statement's stored word (lower case) or an
  // already lowered word.
  if (word == u"/link" || word == u"/music" || word == u"/se" || word == u"/open") return 0;
  if (word == u"/pload") return 1;
  return -1;
}

// The quoted text around a unit of a piece: [from, to) inside the quotes.
bool QuotedAround(const Text& text, size_t unit, size_t& from, size_t& to) {
  // Quotes are paired left to right. A unit counts as inside when open < unit <= close, so a
  // cursor just after the opening quote or just before the closing one is inside. Example: for
  // "\"a.wav\"" the pair is 0 and 6, and units 1 to 6 give [1, 6).
  size_t open = Text::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'"') continue;
    if (open == Text::npos) {
      open = i;
    } else {
      if (unit > open && unit <= i) {
        from = open + 1, to = i;
        return true;
      }
      open = Text::npos;
    }
  }
  // An unclosed quote runs to the end of the piece, which is what a name still being typed looks
  // like.
  if (open != Text::npos && unit > open) {
    from = open + 1, to = text.size();
    return true;
  }
  return false;
}

// The checks run in a fixed order: a label line not inside a statement, then a variable, then the
// command word, then a /go or /gosub target, then a quoted file name. The first match wins.
Token TokenAt(const ScriptOutline& s, Position p) {
  Token t;
  Span at = s.SpanAt(p);
  // A position that maps to piece 0 yields kNone.
  if (at.piece == 0) return t;
  const Text& text = s.pieces[at.piece].text;
  // A cursor past the piece's end is clamped to its end, so it still finds a word that ends the
  // piece.
  size_t unit = std::min<size_t>(at.from, text.size());
  size_t first = FirstNonBlank(text);
  t.statement = s.StatementOfPiece(at.piece, t.argument);
  if (!t.statement && first < text.size() && text[first] == u'*') {
    t.kind = Token::kLabel;
    t.text = text.substr(first);
    // The span starts at the "*" and runs to the end of the piece, matching LabelRange.
    t.span = {at.piece, static_cast<int32_t>(first), static_cast<int32_t>(text.size() - first)};
    return t;
  }
  // The test is inclusive at both ends, so a cursor right after the last character of a variable
  // still selects it.
  for (const VariablePlace& v : s.variables)
    if (v.span.piece == at.piece && unit >= static_cast<size_t>(v.span.from) &&
        unit <= static_cast<size_t>(v.span.from + v.span.length)) {
      t.kind = Token::kVariable;
      t.text = v.name;
      t.span = v.span;
      return t;
    }
  if (!t.statement || t.statement->word.empty()) return t;
  const Text& word = t.statement->word;
  size_t end = WordEnd(text);
  // Only the statement's first piece holds the word; the inclusive end lets a cursor just past the
  // word count.
  if (t.argument == 0 && unit >= first && unit <= end) {
    t.kind = Token::kCommand;
    t.text = word;
    t.span = {at.piece, static_cast<int32_t>(first), static_cast<int32_t>(end - first)};
    return t;
  }
  if ((word == u"/go" || word == u"/gosub") && t.argument == 0) {
    TextView raw = ArgumentText(text, end);
    t.kind = Token::kLabel;
    // The raw argument is normalised the same way the label names are. The span runs from the
    // first non-blank after the word to the end of the piece, so it includes the "*".
    t.text = word == u"/go" ? GoLabelName(raw) : GosubLabelName(raw);
    size_t from = FirstNonBlank(text, end);
    t.span = {at.piece, static_cast<int32_t>(from), static_cast<int32_t>(text.size() - from)};
    return t;
  }
  size_t from, to;
  // A file name is recognised only in the piece whose index is the command's file argument, and
  // only between quotes.
  if (FileArgument(word) == t.argument && QuotedAround(text, unit, from, to)) {
    t.kind = Token::kFile;
    t.text = text.substr(from, to - from);
    t.span = {at.piece, static_cast<int32_t>(from), static_cast<int32_t>(to - from)};
  }
  return t;
}

// Label names keep their "*", so the name passed in must keep it too.
const Label* FindLabel(const ScriptOutline& s, const Text& name) {
  for (const Label& label : s.labels)
    if (label.name == name) return &label;
  return nullptr;
}

Json Location(const ScriptOutline& s, const Range& r) { return {{"uri", UriOfPath(s.path)}, {"range", ToJson(r)}}; }

// The range covers the label from its first non-blank to the end of its piece.
Range LabelRange(const ScriptOutline& s, const Label& label) {
  const Text& text = s.pieces[label.piece].text;
  size_t first = FirstNonBlank(text);
  return s.RangeOf({label.piece, static_cast<int32_t>(first), static_cast<int32_t>(text.size() - first)});
}

// The place a variable is first stored in the link graph (or declared with /array).
const VariablePlace* FirstStore(const Analysis& a, const Text& name, const ScriptOutline** where) {
  // The scripts are searched in the analysis's order, and the first storing place wins. `*where`
  // is written only on a hit, so callers start it at null.
  for (const auto& s : a.scripts)
    for (const VariablePlace& v : s->variables)
      if (v.store && v.name == name) {
        *where = s.get();
        return &v;
      }
  return nullptr;
}

const ReservedHelp* FindReserved(const Text& name) {
  std::string utf8 = Utf8(name);
  for (const ReservedHelp& r : ReservedHelps())
    if (r.name == utf8) return &r;
  return nullptr;
}

// When the path has no "/", rfind returns npos, npos + 1 wraps to 0, and the whole path is kept.
std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Keeps the trailing "/", as FindFile expects. A path without "/" gives an empty folder.
std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

std::string LowerAscii(std::string s) {
  // Lowers only ASCII letters; bytes of multi-byte UTF-8 characters pass unchanged.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A file name as a script writes it, found in a folder as quorel finds it: "\" or "/"
// between folders, any letter case.
std::optional<std::string> FindFile(FileSource& files, std::string folder, const std::string& name) {
  // Each part of the name is looked up in the folder listing. An exact spelling wins and ends the
  // search; otherwise the first case-insensitive match is taken. Example: folder "/g/", name
  // "BGM\\Title.ogg", and entries "bgm/" and "title.ogg" give "/g/bgm/title.ogg".
  std::string rest = name;
  std::replace(rest.begin(), rest.end(), '\\', '/');
  // A leading slash restarts the search at the file system's root instead of the given folder.
  if (!rest.empty() && rest[0] == '/') folder = "/", rest.erase(0, 1);
  std::string path = folder;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string part = rest.substr(0, slash);
    bool last = slash == std::string::npos;
    rest = last ? "" : rest.substr(slash + 1);
    // Empty parts from doubled slashes and "." parts add nothing to the path.
    if (part.empty() || part == ".") continue;
    std::optional<std::string> match;
    for (const std::string& entry : files.List(path)) {
      // Listings mark folders with a trailing "/"; it is dropped before comparing.
      std::string bare = entry.back() == '/' ? entry.substr(0, entry.size() - 1) : entry;
      if (bare == part) {
        match = bare;
        break;
      }
      if (!match && LowerAscii(bare) == LowerAscii(part)) match = bare;
    }
    if (!match) return std::nullopt;
    // Only parts before the last one get a "/" appended, so a file name never ends in a slash. An
    // empty name returns the folder unchanged.
    path += *match + (last ? "" : "/");
  }
  return path;
}

// The folder a statement's file name is taken from: the script's own with $@form, else
// the game's.
std::string NameFolder(const Analysis& a, const ScriptOutline& s, const Text& pieceText) {
  // "$@form" is found anywhere in the piece, in any letter case. Without it, names are taken
  // relative to the folder of the analysis's start path.
  return LowerCase(pieceText).find(u"$@form") != Text::npos ? Folder(s.path) : Folder(a.start);
}

Json Markdown(const std::string& text) { return {{"kind", "markdown"}, {"value", text}}; }

std::string CommandMarkdown(const CommandHelp& help, const std::string& manual) {
  // The layout is a fenced syntax block, the summary, an optional bullet list with one line of
  // `errors` per bullet, and then a link to the command's anchor in the manual.
  std::string md = "```quorel\n" + std::string(help.syntax) + "\n```\n\n" + std::string(help.summary);
  if (!help.errors.empty()) {
    md += "\n\n**Errors**\n";
    std::string_view errors = help.errors;
    while (!errors.empty()) {
      size_t end = errors.find('\n');
      md += "- " + std::string(errors.substr(0, end)) + "\n";
      // The last line may have no newline; npos then removes all that is left and ends the loop.
      errors.remove_prefix(end == std::string_view::npos ? errors.size() : end + 1);
    }
  }
  md += "\n[The manual on " + std::string(help.word) + "](" + manual + "#" + std::string(help.anchor) + ")";
  return md;
}

// The editor line of a piece is the line of its first byte.
int32_t EditorLine(const ScriptOutline& s, int32_t piece) { return s.lines.At(s.pieces[piece].offset).line; }

}  // namespace

Json Hover(const Workspace& w, const Json& params) {
  At at = Locate(w, params);
  if (!at.script) return nullptr;
  Token t = TokenAt(*at.script, at.position);
  std::string md;
  if (t.kind == Token::kCommand) {
    // Command words are looked up by their UTF-8 spelling.
    const CommandHelp* help = FindCommandHelp(Utf8(t.text));
    if (!help) return nullptr;
    md = CommandMarkdown(*help, w.manualUri);
  } else if (t.kind == Token::kVariable) {
    // Reserved variables are checked first, so they show their table entry and never store
    // information.
    if (const ReservedHelp* r = FindReserved(t.text)) {
      md = "`" + std::string(r->name) + "` (reserved): " + std::string(r->holds) + "; written by " +
           std::string(r->writtenBy);
    } else {
      const ScriptOutline* where = nullptr;
      const VariablePlace* store = FirstStore(*at.analysis, t.text, &where);
      md = "`" + Utf8(t.text) + "`: ";
      if (store) {
        md += "first stored in " + FileName(where->path) + " line " +
              std::to_string(where->RangeOf(store->span).start.line + 1);
      } else {
        md += "never stored (reads as 0)";
      }
      // The array size shown is the one declared by the first script in the analysis that has an
      // /array entry for the name.
      for (const auto& s : at.analysis->scripts) {
        auto size = s->arraySizes.find(t.text);
        if (size != s->arraySizes.end()) {
          md += "; an array of " + Utf8(StripSpaces(size->second)) + " elements (/array)";
          break;
        }
      }
    }
  } else if (t.kind == Token::kLabel) {
    const Label* label = FindLabel(*at.script, t.text);
    md = "`" + Utf8(t.text) + "`: ";
    if (!label) {
      md += "no such label in " + FileName(at.script->path);
    } else {
      md += "label at line " + std::to_string(LabelRange(*at.script, *label).start.line + 1) + " of " +
            FileName(at.script->path);
      // A label counts as a subroutine when its name is in the script's `subroutines` set.
      md += at.script->subroutines.count(t.text) ? "; called as a subroutine (/gosub)" : "; reached by /go only";
    }
  } else {
    return nullptr;
  }
  // The range is the token's span, so the editor highlights the whole word under the cursor.
  return {{"contents", Markdown(md)}, {"range", ToJson(at.script->RangeOf(t.span))}};
}

Json Definition(const Workspace& w, const Json& params) {
  At at = Locate(w, params);
  if (!at.script) return nullptr;
  Token t = TokenAt(*at.script, at.position);
  // Labels resolve only within the current script. Variables resolve to their first store anywhere
  // in the analysis. Files resolve to the start of the found file.
  if (t.kind == Token::kLabel) {
    if (const Label* label = FindLabel(*at.script, t.text)) return Location(*at.script, LabelRange(*at.script, *label));
  } else if (t.kind == Token::kVariable) {
    const ScriptOutline* where = nullptr;
    if (const VariablePlace* store = FirstStore(*at.analysis, t.text, &where))
      return Location(*where, where->RangeOf(store->span));
  } else if (t.kind == Token::kFile) {
    std::string folder = NameFolder(*at.analysis, *at.script, at.script->pieces[t.span.piece].text);
    if (auto path = FindFile(w.files, folder, Utf8(t.text)))
      return {{"uri", UriOfPath(*path)}, {"range", ToJson(Range{})}};
  }
  return nullptr;
}

Json DocumentLinks(const Workspace& w, const Json& params) {
  // A link is made only when the first quoted name in the statement's file-argument piece resolves
  // to an existing file. The link's range excludes the quotes.
  At at = Locate(w, params, false);
  Json links = Json::array();
  if (!at.script) return links;
  const ScriptOutline& s = *at.script;
  for (const OutlineStatement& st : s.statements) {
    int k = FileArgument(st.word);
    // `k` must lie within the statement's pieces, `further` being the highest argument index it
    // has, and within the outline.
    if (k < 0 || k > st.further || st.piece + k >= static_cast<int32_t>(s.pieces.size())) continue;
    const Text& text = s.pieces[st.piece + k].text;
    size_t open = text.find(u'"'), close = open == Text::npos ? open : text.find(u'"', open + 1);
    if (close == Text::npos) continue;
    Text name = text.substr(open + 1, close - open - 1);
    if (auto path = FindFile(w.files, NameFolder(*at.analysis, s, text), Utf8(name)))
      links.push_back({{"range", ToJson(s.RangeOf({st.piece + k, static_cast<int32_t>(open + 1),
                                                   static_cast<int32_t>(name.size())}))},
                       {"target", UriOfPath(*path)}});
  }
  return links;
}

Json DocumentSymbols(const Workspace& w, const Json& params) {
  At at = Locate(w, params, false);
  Json symbols = Json::array();
  if (!at.script) return symbols;
  // The protocol's SymbolKind numbers for Function and Key: subroutines are shown as functions and
  // other labels as keys.
  constexpr int kFunction = 12, kKey = 20;
  for (const Label& label : at.script->labels) {
    Range r = LabelRange(*at.script, label);
    bool subroutine = at.script->subroutines.count(label.name) > 0;
    symbols.push_back({{"name", Utf8(label.name)},
                       {"detail", subroutine ? "subroutine" : "label"},
                       {"kind", subroutine ? kFunction : kKey},
                       {"range", ToJson(r)},
                       {"selectionRange", ToJson(r)}});
  }
  return symbols;
}

namespace {

// The places of a label in its script: its own and every jump to it. The spans cover the
// name without its "*".
std::vector<Span> LabelPlaces(const ScriptOutline& s, const Text& name) {
  std::vector<Span> places;
  // The "*" is removed only when the name has one; an empty name stays empty.
  Text bare = name.substr(name.empty() || name[0] != u'*' ? 0 : 1);
  for (const Label& label : s.labels)
    if (label.name == name) {
      const Text& text = s.pieces[label.piece].text;
      places.push_back({label.piece, static_cast<int32_t>(FirstNonBlank(text) + 1), static_cast<int32_t>(bare.size())});
    }
  for (const OutlineStatement& st : s.statements) {
    if (st.word != u"/go" && st.word != u"/gosub") continue;
    const Text& text = s.pieces[st.piece].text;
    size_t end = WordEnd(text);
    TextView raw = ArgumentText(text, end);
    // The normalised target must equal the full name, "*" included, so only jumps to this exact
    // label are counted.
    if ((st.word == u"/go" ? GoLabelName(raw) : GosubLabelName(raw)) != name) continue;
    size_t at = text.find(bare, end);
    if (at != Text::npos) places.push_back({st.piece, static_cast<int32_t>(at), static_cast<int32_t>(bare.size())});
  }
  return places;
}

// Every place of a token: a label's in its script, a variable's in the link graph.
std::vector<std::pair<const ScriptOutline*, Span>> Places(const At& at, const Token& t) {
  // Labels are local to their script. A variable's places are every store and read in every script
  // of the analysis.
  std::vector<std::pair<const ScriptOutline*, Span>> places;
  if (t.kind == Token::kLabel) {
    for (const Span& span : LabelPlaces(*at.script, t.text)) places.emplace_back(at.script, span);
  } else if (t.kind == Token::kVariable) {
    for (const auto& s : at.analysis->scripts)
      for (const VariablePlace& v : s->variables)
        if (v.name == t.text) places.emplace_back(s.get(), v.span);
  }
  return places;
}

// The label or variable a rename request points at; kNone when it points at neither.
Token Renamable(const Workspace& w, const Json& params, At& at) {
  // `at` is filled here so callers can reuse the document, outline and cursor.
  at = Locate(w, params);
  if (!at.script) return {};
  Token t = TokenAt(*at.script, at.position);
  // This check runs before the kind filter, so a reserved variable throws instead of giving a null
  // answer.
  if (t.kind == Token::kVariable && t.text.compare(0, 2, u"$@") == 0)
    throw RequestFailed{kRequestFailed, "a reserved variable cannot be renamed"};
  if (t.kind != Token::kVariable && t.kind != Token::kLabel) t.kind = Token::kNone;
  return t;
}

}  // namespace

// Every place is listed, including the label line and stores, because the request's context is
// never read.
Json References(const Workspace& w, const Json& params) {
  At at = Locate(w, params);
  Json list = Json::array();
  if (!at.script) return list;
  for (const auto& [script, span] : Places(at, TokenAt(*at.script, at.position)))
    list.push_back(Location(*script, script->RangeOf(span)));
  return list;
}

Json PrepareRename(const Workspace& w, const Json& params) {
  At at;
  Token t = Renamable(w, params, at);
  if (t.kind == Token::kNone) return nullptr;
  // The answer is the range of the place under the cursor in this document. A token with no such
  // place, such as a jump whose bare name is not found, gives null, which refuses the rename.
  for (const auto& [script, span] : Places(at, t)) {
    Range r = script->RangeOf(span);
    if (script == at.script && r.start.line == at.position.line && r.start.character <= at.position.character &&
        at.position.character <= r.end.character)
      return ToJson(r);
  }
  return nullptr;
}

Json Rename(const Workspace& w, const Json& params) {
  At at;
  Token t = Renamable(w, params, at);
  if (t.kind == Token::kNone) return nullptr;
  // The new name is converted to the same 16-bit text as the outline's names.
  Text name = cp932::fromUtf8(params.at("newName").get<std::string>());
  // A leading "*" on a new label name is dropped, because the places cover only the bare name.
  if (t.kind == Token::kLabel && !name.empty() && name[0] == u'*') name.erase(0, 1);
  // No character may end a variable name; for a variable, index 0 is skipped because it is "$".
  // More than one "$" is rejected, since then find and rfind differ. Example: "$score" passes and
  // "$a$b" fails.
  bool bad = name.empty() || std::any_of(name.begin() + (t.kind == Token::kVariable), name.end(), EndsVariableName) ||
             name.find(u'$') != name.rfind(u'$');
  // A variable must start with "$", have at least one more character, and not take the reserved
  // "$@" prefix. A label must not contain "*".
  if (t.kind == Token::kVariable) bad = bad || name[0] != u'$' || name.size() < 2 || name.compare(0, 2, u"$@") == 0;
  else bad = bad || name.find(u'*') != Text::npos;
  if (bad)
    throw RequestFailed{kInvalidParams, t.kind == Token::kVariable
                                            ? "a variable's new name is \"$\" and a name without blanks, operators, "
                                              "brackets, quotes or braces, and not a reserved \"$@\" name"
                                            : "a label's new name has no blanks, \":\", \",\", \"{\", \";\" or quotes"};
  Json changes = Json::object();
  // Edits are grouped by document URI; the first push_back under a new key starts that document's
  // edit list.
  for (const auto& [script, span] : Places(at, t))
    changes[UriOfPath(script->path)].push_back({{"range", ToJson(script->RangeOf(span))}, {"newText", Utf8(name)}});
  return {{"changes", changes}};
}

namespace {

// The text of the line up to the position, as UTF-16.
Text LineBefore(const Document& d, Position p) {
  // A fresh index is built for each call; the document text is UTF-8, hence false.
  LineIndex index(d.text, false);
  Text line = cp932::fromUtf8(index.Line(p.line));
  // The cursor's character is used as an index into the converted line and is clamped to its
  // length.
  return line.substr(0, std::min<size_t>(p.character, line.size()));
}

// Where the statement under the cursor starts in its line: after the last ":" (or "{")
// outside quotes; and whether the cursor is inside quotes.
size_t StatementStart(const Text& line, bool& quoted) {
  // Quotes toggle the quoted state, so a ":" or "{" inside a string does not start a statement.
  // Example: in "/a 1: /print \"x:y", the start is just after "1:" and `quoted` ends as true.
  size_t start = 0;
  quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == u'"') quoted = !quoted;
    else if (!quoted && (line[i] == u':' || line[i] == u'{')) start = i + 1;
  }
  return FirstNonBlank(line, start);
}

Json Item(const std::string& label, int kind, const std::string& detail, Range replace, const std::string& text) {
  // The text edit replaces `replace` with `text`. An empty detail is left out.
  Json item = {{"label", label}, {"kind", kind}, {"textEdit", {{"range", ToJson(replace)}, {"newText", text}}}};
  if (!detail.empty()) item["detail"] = detail;
  return item;
}

}  // namespace

// The branches are tried in order: a command word being typed, a file name inside quotes, a /go or
// /gosub target, and then a variable after "$". Each branch returns its own items.
Json Completion(const Workspace& w, const Json& params) {
  At at = Locate(w, params);
  Json items = Json::array();
  Text line = LineBefore(*at.document, at.position);
  bool quoted;
  size_t start = StatementStart(line, quoted);
  Text statement = line.substr(start);
  size_t wordEnd = statement.find(u' ');
  Text word = LowerCase(statement.substr(0, wordEnd));
  // Items replace the text from `unit` on the cursor's line up to the cursor. Units of the
  // converted line are used directly as characters.
  auto from = [&](size_t unit) {
    return Range{{at.position.line, static_cast<int32_t>(unit)}, at.position};
  };
  // The protocol's CompletionItemKind numbers.
  constexpr int kKeyword = 14, kVariable = 6, kFile = 17, kFolder = 19, kReference = 18;
  // Only a statement that starts with "/", has no blank yet and is outside quotes is still its
  // command word; every command then replaces the statement from its start.
  if (!statement.empty() && statement[0] == u'/' && wordEnd == Text::npos && !quoted) {
    for (const CommandEntry& c : CommandTable()) {
      std::string name = Utf8(c.word);
      Json item = Item(name, kKeyword, "", from(start), name);
      if (const CommandHelp* help = FindCommandHelp(name)) {
        item["detail"] = std::string(help->syntax);
        item["documentation"] = Markdown(std::string(help->summary));
      }
      items.push_back(std::move(item));
    }
    return items;
  }
  if (quoted) {
    // Any quoted text in a statement whose command takes a file name gets file items; which
    // argument holds the quote is not checked.
    if (FileArgument(word) < 0 || !at.script) return items;
    // Because the cursor is inside quotes, the last quote before it is the opening one.
    size_t open = line.rfind(u'"');
    size_t nameStart = open + 1;
    Text typed = line.substr(nameStart);
    // Both slash kinds separate folders. Only the text after the last slash is replaced. Example:
    // for "se\\Cli", the folder part is "se\\" and replacement starts 3 units after the quote.
    size_t slash = typed.find_last_of(u"/\\");
    Text folderPart = slash == Text::npos ? Text() : typed.substr(0, slash + 1);
    std::string base = NameFolder(*at.analysis, *at.script, statement);
    auto folder = folderPart.empty() ? std::optional<std::string>(base) : FindFile(w.files, base, Utf8(folderPart));
    if (!folder) return items;
    // Ensures the folder ends in "/" before listing it.
    if (!folder->empty() && folder->back() != '/') *folder += '/';
    size_t replaceFrom = slash == Text::npos ? nameStart : nameStart + slash + 1;
    for (const std::string& entry : w.files.List(*folder)) {
      bool isFolder = entry.back() == '/';
      items.push_back(Item(entry, isFolder ? kFolder : kFile, "", from(replaceFrom), entry));
    }
    return items;
  }
  if ((word == u"/go" || word == u"/gosub") && wordEnd != Text::npos) {
    if (!at.script) return items;
    // Replacement starts at the first non-blank after the word. Label names keep their "*", so the
    // inserted text includes it.
    size_t argument = FirstNonBlank(line, start + wordEnd);
    for (const Label& label : at.script->labels) {
      std::string name = Utf8(label.name);
      items.push_back(Item(name, kReference, at.script->subroutines.count(label.name) ? "subroutine" : "label",
                           from(argument), name));
    }
    return items;
  }
  // Walks back from the cursor over variable-name characters and stops at a "$", a character that
  // ends names, or the statement start. Example: for "/print $sc", the walk stops just after "$",
  // and from(dollar - 1) replaces "$sc".
  size_t dollar = line.size();
  while (dollar > start && !EndsVariableName(line[dollar - 1]) && line[dollar - 1] != u'$') --dollar;
  if (dollar == start || line[dollar - 1] != u'$') return items;
  // A set removes duplicate names across scripts and sorts the items.
  std::set<Text> names;
  if (at.analysis)
    for (const auto& s : at.analysis->scripts)
      for (const VariablePlace& v : s->variables) names.insert(v.name);
  for (const Text& name : names) {
    // Reserved names are skipped here because the reserved table adds them below with their
    // meaning. The exact text already typed is skipped too.
    if (name.compare(0, 2, u"$@") == 0 || name == LowerCase(line.substr(dollar - 1))) continue;
    items.push_back(Item(Utf8(name), kVariable, "", from(dollar - 1), Utf8(name)));
  }
  for (const ReservedHelp& r : ReservedHelps())
    items.push_back(Item(std::string(r.name), kVariable, std::string(r.holds), from(dollar - 1), std::string(r.name)));
  return items;
}

Json SignatureHelp(const Workspace& w, const Json& params) {
  const Document& d = w.DocumentOf(params);
  Position p = PositionOf(params.at("position"));
  Text line = LineBefore(d, p);
  bool quoted;
  size_t start = StatementStart(line, quoted);
  Text statement = line.substr(start);
  size_t wordEnd = statement.find(u' ');
  if (statement.empty() || statement[0] != u'/' || wordEnd == Text::npos) return nullptr;
  const CommandHelp* help = FindCommandHelp(Utf8(LowerCase(statement.substr(0, wordEnd))));
  if (!help) return nullptr;
  // The active argument is the number of commas outside quotes between the word and the cursor.
  int active = 0;
  bool inQuotes = false;
  for (size_t i = wordEnd; i < statement.size(); ++i) {
    if (statement[i] == u'"') inQuotes = !inQuotes;
    else if (statement[i] == u',' && !inQuotes) ++active;
  }
  // The rest of the line: a statement with too few arguments on it takes pieces of the next line.
  LineIndex index(d.text, false);
  // The same scan over the whole line counts the arguments written on it and stops at a ":", ";"
  // or "{" outside quotes.
  Text whole = cp932::fromUtf8(index.Line(p.line));
  int commas = 0;
  inQuotes = false;
  for (size_t i = start + wordEnd; i < whole.size(); ++i) {
    if (whole[i] == u'"') inQuotes = !inQuotes;
    else if (!inQuotes && whole[i] == u',') ++commas;
    else if (!inQuotes && (whole[i] == u':' || whole[i] == u';' || whole[i] == u'{')) break;
  }
  std::vector<std::string_view> names = SyntaxArgumentNames(*help);
  std::string doc(help->summary);
  // n arguments need n - 1 commas. Example: with three argument names and no comma, two are
  // missing.
  int missing = static_cast<int>(names.size()) - 1 - commas;
  if (missing > 0)
    doc = "**As written, this line lacks " + std::to_string(missing) + (missing == 1 ? " argument" : " arguments") +
          ": the statement would take the next line's first pieces as its own.**\n\n" + doc;
  Json parameters = Json::array();
  std::string_view syntax = help->syntax;
  // Parameter labels are [start, end) offsets into the syntax text. The search starts after the
  // first blank and moves forward, so a name is not matched inside the command word or an earlier
  // parameter.
  size_t at = syntax.find(' ');
  for (std::string_view name : names) {
    at = syntax.find(name, at);
    parameters.push_back({{"label", {static_cast<int>(at), static_cast<int>(at + name.size())}}});
    at += name.size();
  }
  // The active parameter is clamped to the last one, and to 0 when the syntax has no arguments.
  return {{"signatures",
           {{{"label", std::string(syntax)}, {"documentation", Markdown(doc)}, {"parameters", parameters}}}},
          {"activeSignature", 0},
          {"activeParameter", std::min<int>(active, std::max<int>(0, static_cast<int>(names.size()) - 1))}};
}

Json FoldingRanges(const Workspace& w, const Json& params) {
  At at = Locate(w, params, false);
  Json ranges = Json::array();
  if (!at.script) return ranges;
  const ScriptOutline& s = *at.script;
  std::vector<int32_t> blocks, loops;
  // A range runs from the opening line to the line before the closer, and only when that spans at
  // least two lines. Closers with nothing open are ignored.
  auto close = [&](std::vector<int32_t>& open, int32_t line) {
    if (open.empty()) return;
    if (line - 1 > open.back()) ranges.push_back({{"startLine", open.back()}, {"endLine", line - 1}});
    open.pop_back();
  };
  int32_t next = 0;  // the next statement
  // The first and last pieces are skipped, as elsewhere.
  for (int32_t i = 1; i + 1 < static_cast<int32_t>(s.pieces.size()); ++i) {
    Text squeezed = StripSpaces(s.pieces[i].text);
    int32_t line = EditorLine(s, i);
    // Spaces are removed first, so "} else {" matches "}else{". Closing before opening lets one
    // such line end a block and start the next.
    if (!squeezed.empty() && (squeezed.front() == u'}' || squeezed.back() == u'}' ||
                              squeezed.find(u"}else{") != Text::npos))
      close(blocks, line);
    if (!squeezed.empty() && squeezed.back() == u'{') blocks.push_back(line);
    while (next < static_cast<int32_t>(s.statements.size()) && s.statements[next].piece < i) ++next;
    if (next < static_cast<int32_t>(s.statements.size()) && s.statements[next].piece == i) {
      // /repeat and /loop pair like braces but use a stack of their own.
      if (s.statements[next].word == u"/repeat") loops.push_back(line);
      else if (s.statements[next].word == u"/loop") close(loops, line);
    }
  }
  return ranges;
}

Json InlayHints(const Workspace& w, const Json& params) {
  At at = Locate(w, params, false);
  Json hints = Json::array();
  if (!at.script) return hints;
  Range wanted = RangeOfJson(params.at("range"));
  const ScriptOutline& s = *at.script;
  for (const OutlineStatement& st : s.statements) {
    // Only known statements whose arguments spread over more pieces get hints. A statement is kept
    // when its first line lies in the requested range.
    if (!st.known || st.further == 0) continue;
    int32_t line = EditorLine(s, st.piece);
    if (line < wanted.start.line || line > wanted.end.line) continue;
    const CommandHelp* help = FindCommandHelp(Utf8(st.word));
    if (!help) continue;
    std::vector<std::string_view> names = SyntaxArgumentNames(*help);
    for (int k = 0; k <= st.further && k < static_cast<int>(names.size()); ++k) {
      int32_t piece = st.piece + k;
      if (piece + 1 >= static_cast<int32_t>(s.pieces.size())) break;
      const Text& text = s.pieces[piece].text;
      // In the first piece the hint goes after the command word; in later pieces it goes at the
      // first non-blank. Blank pieces get none.
      size_t from = FirstNonBlank(text, k == 0 ? WordEnd(text) : 0);
      if (from >= text.size()) continue;
      // 2 is the protocol's InlayHintKind for a parameter.
      hints.push_back({{"position", ToJson(s.RangeOf({piece, static_cast<int32_t>(from), 0}).start)},
                       {"label", std::string(names[k]) + ":"},
                       {"kind", 2},
                       {"paddingRight", true}});
    }
  }
  return hints;
}

namespace {

// Levenshtein distance kept in a single row, where `diagonal` holds the previous row's value at j
// - 1. Example: "/prnt" and "/print" differ by one insertion.
size_t EditDistance(TextView a, TextView b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// The candidate nearest to a word, when it is near enough to be a slip.
std::optional<Text> Nearest(const Text& word, const std::vector<Text>& candidates) {
  std::optional<Text> best;
  // The distance must be below the limit: words shorter than 9 units accept up to 2, and a word of
  // 9 units accepts up to 3. An exact match (distance 0) is never offered. On a tie the earlier
  // candidate is kept.
  size_t bestDistance = std::max<size_t>(2, word.size() / 3) + 1;
  for (const Text& c : candidates) {
    // Only the written word is lowered; candidates are compared as they are.
    size_t d = EditDistance(LowerCase(word), c);
    if (d > 0 && d < bestDistance) bestDistance = d, best = c;
  }
  return best;
}

Json Fix(const std::string& title, const Json& diagnostic, const std::string& uri, const Range& range,
         const std::string& text) {
  // One preferred quick fix with a single edit in a single document, tied to the diagnostic that
  // asked for it.
  Json edit = {{"range", ToJson(range)}, {"newText", text}};
  return {{"title", title},
          {"kind", "quickfix"},
          {"diagnostics", {diagnostic}},
          {"isPreferred", true},
          {"edit", {{"changes", {{uri, {edit}}}}}}};
}

}  // namespace

Json CodeActions(const Workspace& w, const Json& params) {
  At at = Locate(w, params, false);
  Json actions = Json::array();
  if (!at.script || !params.contains("context")) return actions;
  const ScriptOutline& s = *at.script;
  LineIndex index(at.document->text, false);
  for (const Json& diagnostic : params["context"].value("diagnostics", Json::array())) {
    // Diagnostics without a string code or a range are skipped.
    if (!diagnostic.contains("code") || !diagnostic["code"].is_string() || !diagnostic.contains("range")) continue;
    std::string code = diagnostic["code"].get<std::string>();
    Range range = RangeOfJson(diagnostic["range"]);
    // Offset clamps positions past a line or past the text, so the substring stays within the
    // document.
    size_t from = index.Offset(range.start), to = index.Offset(range.end);
    Text written = cp932::fromUtf8(std::string_view(at.document->text).substr(from, to - from));
    if (code == "unknown-command") {
      std::vector<Text> words;
      for (const CommandEntry& c : CommandTable()) words.emplace_back(c.word);
      if (auto near = Nearest(written, words))
        actions.push_back(Fix("Change to " + Utf8(*near), diagnostic, at.document->uri, range, Utf8(*near)));
    } else if (code == "never-stored") {
      std::vector<Text> stored;
      // A name stored in several places is listed once for each place; the duplicates leave the
      // result unchanged.
      for (const auto& script : at.analysis->scripts)
        for (const VariablePlace& v : script->variables)
          if (v.store) stored.push_back(v.name);
      if (auto near = Nearest(written, stored))
        actions.push_back(Fix("Change to " + Utf8(*near), diagnostic, at.document->uri, range, Utf8(*near)));
    } else if (code == "else-form") {
      // "}" on the line before, or "{" on the line after, belong to the else written apart.
      Span here = s.SpanAt(range.start);
      Range whole = range;
      // A piece that is only "}" just before the else moves the edit's start to that piece's
      // beginning.
      if (here.piece > 1 && StripSpaces(s.pieces[here.piece - 1].text) == u"}")
        whole.start = s.RangeOf({here.piece - 1, 0, 0}).start;
      Text squeezed = here.piece > 0 ? StripSpaces(s.pieces[here.piece].text) : Text();
      // A lone "{" piece after the else extends the edit to the end of that piece. The bound keeps
      // the "{" piece from being the outline's last piece.
      if (!squeezed.empty() && squeezed.back() != u'{' && here.piece + 2 < static_cast<int32_t>(s.pieces.size()) &&
          StripSpaces(s.pieces[here.piece + 1].text) == u"{")
        whole.end = s.RangeOf(Span{here.piece + 1, 0, static_cast<int32_t>(s.pieces[here.piece + 1].text.size())}).end;
      actions.push_back(Fix("Write \"} else {\"", diagnostic, at.document->uri, whole, "} else {"));
    }
  }
  return actions;
}

}  // namespace quorel::lsp
