/*
 * Runs the checker over a start script and the scripts it reaches, and keeps an outline of each
 * for the language server. Analyze points a fresh Interp at ScriptBytes, and CheckScript calls
 * back once per loaded script. Outline then copies pieces, labels, statements, variable places and
 * /array sizes out of that Interp before the next script replaces them. ScriptBytes serves open
 * editor documents ahead of disk, and caches per host path the bytes and whether they are code
 * page 932. Outline passes that flag to its LineIndex so characters are counted as the bytes are
 * encoded. ScriptOutline's methods convert between editor positions and piece spans through that
 * index.
 */
#include "analysis.h"

#include <algorithm>

#include "core/arity.h"
#include "core/check_variables.h"
#include "core/commands.h"
#include "core/run.h"
#include "cp932.h"
#include "language/flow.h"
#include "utf8.h"

namespace quorel::lsp {

namespace {

// Every "$name" written in a piece outside double quotes.
void AddVariables(const Text& text, int32_t piece, std::vector<VariablePlace>& out) {
  // Each double quote flips the state, so a "$x" between quotes is not taken as a variable.
  bool quoted = false;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == u'"') quoted = !quoted;
    if (quoted || text[i] != u'$') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && !EndsVariableName(text[end])) ++end;
    // A lone "$" followed at once by an ending character gives no place.
    if (end > i + 1)
      out.push_back({LowerCase(TextView(text).substr(i, end - i)),
                     {piece, static_cast<int32_t>(i), static_cast<int32_t>(end - i)}, false});
    i = end;
  }
}

bool IsUtf8Text(std::string_view bytes) {
  // A byte order mark settles it. Otherwise the detector is fed bytes up to the first zero byte.
  if (utf8::startsWithMark(bytes)) return true;
  utf8::Detector detector;
  for (char c : bytes) {
    if (c == 0) break;
    detector.Feed(static_cast<uint8_t>(c));
  }
  return detector.IsUtf8();
}

bool AllAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

// What the loader keeps of a script, copied out of the interpreter before the next one loads.
std::unique_ptr<ScriptOutline> Outline(const Interp& in, std::string path, std::string bytes, bool cp932) {
  auto o = std::make_unique<ScriptOutline>();
  o->path = std::move(path);
  o->bytes = std::move(bytes);
  o->cp932 = cp932;
  // Built after the move, so it indexes the outline's own copy of the bytes.
  o->lines = LineIndex(o->bytes, cp932);
  o->pieces.reserve(in.pieces.size());
  for (const Piece& p : in.pieces) {
    Piece copy;
    copy.text = p.text;
    copy.line = p.line;
    copy.offset = p.offset;
    copy.lineEnd = p.lineEnd;
    o->pieces.push_back(std::move(copy));
  }
  o->labels = in.labels;
  // Piece 0 and the last piece are never read as statements; SpanAt excludes the same two.
  size_t end = in.pieces.size() - 1;
  for (size_t i = 1; i < end;) {
    int32_t piece = static_cast<int32_t>(i);
    const Statement& st = StatementOf(in, in.pieces[i++]);
    size_t firstVariable = o->variables.size();  // the statement's own from here
    AddVariables(in.pieces[piece].text, piece, o->variables);
    // Other statement kinds add no statement, but their variables were still recorded above.
    if (st.kind != Statement::kCommand && st.kind != Statement::kAssign) continue;
    OutlineStatement s{piece, u"", false, 0};
    VariableUses uses;
    if (st.kind == Statement::kAssign) {
      AddAssignmentUses(st.trimmed, uses);
    } else {
      s.known = st.command >= 0;
      s.word = s.known ? Text(in.commands[st.command].word) : st.lowered;
      s.further = s.known ? FurtherArguments(s.word) : 0;
      std::vector<TextView> args{st.argText};
      // Argument pieces are consumed here, advancing i, and never stop at the last piece.
      for (int k = 0; k < s.further && i < end; ++k, ++i) {
        args.push_back(in.pieces[i].text);
        AddVariables(in.pieces[i].text, static_cast<int32_t>(i), o->variables);
      }
      if (s.word == u"/gosub") o->subroutines.insert(GosubLabelName(st.argText));
      // The variables found in this statement are dropped, since the argument is a label.
      if (s.word == u"/go" || s.word == u"/gosub") o->variables.resize(firstVariable);  // a label, not a variable
      if (s.word == u"/array" && args.size() == 2)
        o->arraySizes.emplace(LowerCase(StripSpaces(args[0])), Text(args[1]));
      if (s.known) AddCommandUses(s.word, args, uses);
    }
    // The first place of each stored name in the statement is its store.
    for (const Text& name : uses.stores)
      for (size_t k = firstVariable; k < o->variables.size(); ++k)
        if (o->variables[k].name == name) {
          // Only the first match is marked; later places of the same name stay reads.
          o->variables[k].store = true;
          break;
        }
    o->statements.push_back(std::move(s));
  }
  return o;
}

}  // namespace

bool EndsVariableName(char16_t c) {
  return TextView(u"+-*/%^&|~=<>![]\"{} ,)(:;").find(c) != TextView::npos || c == u'\u3000';
}

// Walks from units from the piece's offset, then length more, so a length-3 span at unit 2 covers
// units 2 to 5.
Range ScriptOutline::RangeOf(uint32_t offset, int32_t from, int32_t length) const {
  size_t start = lines.Advance(offset, from);
  return {lines.At(start), lines.At(lines.Advance(start, length))};
}

Range ScriptOutline::RangeOf(Span span) const {
  // Piece 0 or a piece past the end gives an empty range.
  if (span.piece <= 0 || span.piece >= static_cast<int32_t>(pieces.size())) return {};
  return RangeOf(pieces[span.piece].offset, span.from, span.length);
}

Span ScriptOutline::SpanAt(Position p) const {
  size_t offset = lines.Offset(p);
  // The last piece that starts at or before the offset.
  auto after = std::upper_bound(pieces.begin() + 1, pieces.end(), offset,
                                [](size_t o, const Piece& piece) { return o < piece.offset; });
  int32_t piece = static_cast<int32_t>(after - pieces.begin()) - 1;
  // Offsets before the first piece or in the last piece give none.
  if (piece < 1 || piece >= static_cast<int32_t>(pieces.size()) - 1) return {};
  int32_t unit = lines.Units(pieces[piece].offset, offset);
  // An offset past the piece's own text, such as in what follows it, is not inside the piece.
  if (unit > static_cast<int32_t>(pieces[piece].text.size())) return {};
  return {piece, unit, 0};
}

const OutlineStatement* ScriptOutline::StatementOfPiece(int32_t piece, int& argument) const {
  // Statements are stored in piece order, so this finds the last one starting at or before the
  // piece.
  auto after = std::upper_bound(statements.begin(), statements.end(), piece,
                                [](int32_t p, const OutlineStatement& s) { return p < s.piece; });
  if (after == statements.begin()) return nullptr;
  const OutlineStatement& s = *(after - 1);
  // A statement at piece 5 with further 2 covers pieces 5 to 7: piece 7 gives argument 2, piece 8
  // nullptr.
  if (piece > s.piece + s.further) return nullptr;
  argument = piece - s.piece;
  return &s;
}

const ScriptOutline* Analysis::Find(const std::string& path) const {
  for (const auto& s : scripts)
    if (s->path == path) return s.get();
  return nullptr;
}

std::optional<std::string> ScriptBytes::Read(const std::string& host) {
  auto cached = cache_.find(host);
  // The first answer for a host path is kept, with its cp932 flag, for the rest of the analysis.
  if (cached != cache_.end()) return cached->second.bytes;
  Entry& entry = cache_[host];
  std::optional<std::string> disk = files_.Read(host);
  // Disk bytes count as code page 932 only when they are neither UTF-8 nor plain ASCII.
  bool diskCp932 = disk && !IsUtf8Text(*disk) && !AllAscii(*disk);
  auto open = documents_.find(host);
  if (open == documents_.end()) {
    entry.bytes = std::move(disk);
    entry.cp932 = diskCp932;
    return entry.bytes;
  }
  // A script kept on disk in code page 932 is checked as those bytes would be, with their
  // rules for line ends, when code page 932 holds every character of it.
  const std::string& text = open->second.text;
  std::u16string chars = cp932::fromUtf8(text);
  entry.cp932 = diskCp932 && std::all_of(chars.begin(), chars.end(), [](char16_t c) {
                  uint8_t out[2];
                  return cp932::encodeChar(c, out) > 0;
                });
  // When any character cannot be encoded, the document's UTF-8 text is used as it is and cp932
  // stays false.
  entry.bytes = entry.cp932 ? cp932::encode(chars) : text;
  return entry.bytes;
}

bool ScriptBytes::Cp932(const std::string& host) const {
  auto found = cache_.find(host);
  return found != cache_.end() && found->second.cp932;
}

Analysis Analyze(const std::string& startPath, ScriptBytes& bytes, scriptformat::Encoding encoding) {
  Analysis analysis;
  analysis.start = startPath;
  Interp in;
  in.commands = CommandTable();
  in.encoding = encoding;
  in.scriptTexts = &bytes;
  in.scriptArgumentPath = paths::FromHostBytes(startPath);
  in.scriptArgument = in.scriptArgumentPath;
  // Called once per loaded script, while loaded still holds that script's pieces.
  CheckReport report = CheckScript(in, [&](const Interp& loaded, const Text& path) {
    std::string host = in.paths.ForReading(path).host;
    std::string text = bytes.Read(host).value_or("");
    analysis.scripts.push_back(Outline(loaded, host, std::move(text), bytes.Cp932(host)));
  });
  analysis.findings = std::move(report.findings);
  // hosts runs parallel to findings, one host path per finding.
  for (const Finding& f : analysis.findings) analysis.hosts.push_back(in.paths.ForReading(f.path).host);
  return analysis;
}

bool LooksLikeMisreadCp932(std::string_view text) {
  std::u16string chars = cp932::fromUtf8(text);
  int pairs = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    char16_t c = chars[i];
    if (c < 0x80) continue;
    // Each character must be ASCII or a single byte; anything above U+00FF rules the text out.
    if (c > 0xFF) return false;
    // 0x80 and 0xA0 are not taken as lead bytes here, so they fall to the check below and fail it.
    if (cp932::isLeadByte(static_cast<uint8_t>(c)) && c != 0x80 && c != 0xA0) {
      if (i + 1 == chars.size()) return false;
      char16_t t = chars[++i];
      // The follower must be in the trail byte range 0x40 to 0xFC, without 0x7F. U+0082 then
      // U+00A0 makes one pair.
      if (t < 0x40 || t > 0xFC || t == 0x7F) return false;
      ++pairs;
    } else if (c < 0xA1 || c > 0xDF) {
      return false;  // no half-width katakana either
    }
  }
  // Text with no pair is not taken as misread, even if it is all half-width katakana.
  return pairs > 0;
}

}  // namespace quorel::lsp
