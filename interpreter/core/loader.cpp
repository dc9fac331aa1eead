// Reads a script file byte by byte into pieces and labels.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/compile.h"
#include "core/run.h"
#include "cp932.h"
#include "regular_file.h"
#include "scriptformat.h"
#include "utf8.h"

namespace quorel {

namespace {

// Buffered reading of the script file; reading at or past the end gives no byte.
class ScriptFile {
 public:
  // Only a regular file is a script: a folder, device or FIFO is one that is not there.
  explicit ScriptFile(const std::string& host) {
    int error = 0;
    file_ = regularfile::OpenStreamForReading(host, error);
    if (!file_) ThrowFault(error == ENOENT || error == EISDIR || error == EINVAL ? kFaultFileNotFound
                           : error == EACCES ? kFaultPermissionDenied
                                             : kFaultPathNotFound);
    std::setvbuf(file_, nullptr, _IONBF, 0);  // read straight into buffer_, which is buffer enough
    struct stat st;
    length_ = left_ = fstat(fileno(file_), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }
  // The bytes of a script held in memory, which must outlive the reading.
  explicit ScriptFile(std::string_view bytes) : memory_(bytes) { length_ = left_ = bytes.size(); }
  ~ScriptFile() {
    if (file_) std::fclose(file_);
  }
  uint64_t Length() const { return length_; }
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  // The next byte, or -1 at the end of the file.
  int Next() {
    if (pos_ == size_) {
      if (ended_) return -1;
      // The file is read as long as it was when opened, even if it grows meanwhile.
      size_ = Fill(std::min<uint64_t>(sizeof buffer_, left_));
      left_ -= size_;
      pos_ = 0;
      if (size_ == 0) {
        if (file_ && std::ferror(file_)) ThrowFault(kFaultFileIo);
        ended_ = true;
        return -1;
      }
    }
    return buffer_[pos_++];
  }

  // The next byte without taking it, or -1 at the end of the file.
  int Peek() {
    int b = Next();
    if (b >= 0) --pos_;
    return b;
  }

  // At the start of the file: skips a UTF-8 byte-order mark; true when there was one.
  bool SkipByteOrderMark() {
    if (Peek() < 0) return false;
    if (!utf8::startsWithMark({reinterpret_cast<const char*>(buffer_) + pos_, size_ - pos_})) return false;
    pos_ += utf8::kByteOrderMark.size();
    return true;
  }

  // The byte the next Next() gives.
  uint32_t Offset() const { return static_cast<uint32_t>(length_ - left_ - size_ + pos_); }

  // Back to the first byte, for a second reading.
  void Rewind() {
    if (file_ && std::fseek(file_, 0, SEEK_SET) != 0) ThrowFault(kFaultFileIo);
    left_ = length_;
    size_ = pos_ = 0;
    ended_ = false;
  }

 private:
  size_t Fill(size_t count) {
    if (file_) return std::fread(buffer_, 1, count, file_);
    if (count > 0) std::memcpy(buffer_, memory_.data() + (length_ - left_), count);
    return count;
  }

  std::FILE* file_ = nullptr;
  std::string_view memory_;
  unsigned char buffer_[65536];
  size_t size_ = 0, pos_ = 0;
  uint64_t length_ = 0, left_ = 0;
  bool ended_ = false;
};

class PieceReader {
 public:
  PieceReader(ScriptFile& file, uint8_t key, bool utf8, int32_t& line)
      : file_(file), key_(key), utf8_(utf8), line_(line) {}

  // The line of the first LF that ended no line (in code page 932 text); 0 when none did.
  int32_t BareLineFeedLine() const { return bareLineFeedLine_; }
  uint32_t BareLineFeedOffset() const { return bareLineFeedOffset_; }

  // Reads one piece; once the end piece has been read, every read gives it again. Kept out
  // of line: the fuzz build leaves this loop over the bytes without coverage, which
  // it could not do to a copy inlined into the loader.
  [[gnu::noinline]] void Read(Text& text, bool& lineEnd, bool& isEnd) {
    text.clear();
    lineEnd = false;
    isEnd = false;
    if (ended_) {
      text.assign(1, u'\0');
      lineEnd = isEnd = true;
      return;
    }
    bool quoted = false;
    for (;;) {
      uint8_t b = Decoded();
      if (utf8_ && b >= 0x80) {
        AppendUtf8(b, text);
      } else if (!utf8_ && cp932::isLeadByte(b)) {
        text.push_back(cp932::decodePair(b, Decoded()));
      } else if (b == 13) {
        file_.Next();  // the LF of CR LF, dropped as it is
        ++line_;
        lineEnd = true;
        return;
      } else if (b == 10 && utf8_) {  // UTF-8 text ends lines at LF too
        ++line_;
        lineEnd = true;
        return;
      } else if (b == 0) {
        ended_ = true;
        if (text.empty()) text.assign(1, u'\0'), isEnd = true;
        lineEnd = true;
        return;
      } else if ((b == ':' || b == ',') && !quoted) {
        return;
      } else if (b == '{') {
        text.push_back(u'{');
        return;
      } else if (b == '\t') {
        text.push_back(u' ');
      } else {
        if (b == ';') quoted = true;
        if (b == '"') quoted = !quoted;
        if (b == 10 && bareLineFeedLine_ == 0) {
          bareLineFeedLine_ = line_;
          bareLineFeedOffset_ = file_.Offset() - 1;
        }
        text.push_back(b < 0x80 ? static_cast<char16_t>(b) : cp932::decodeSingle(b));  // ASCII is itself
      }
    }
  }

 private:
  uint8_t Decoded() {
    int b = file_.Next();
    return b < 0 ? 0 : static_cast<uint8_t>(b ^ key_);
  }

  // A UTF-8 sequence: its continuation bytes are taken only while they fit, and
  // every byte that makes no character becomes U+FFFD.
  void AppendUtf8(uint8_t lead, Text& text) {
    std::string bytes(1, static_cast<char>(lead));
    for (int i = 1; i < utf8::sequenceLength(lead); ++i) {
      int next = file_.Peek();
      if (next < 0x80 || next > 0xBF) break;
      bytes.push_back(static_cast<char>(file_.Next()));
    }
    for (size_t pos = 0; pos < bytes.size();) {
      char32_t c;
      pos += utf8::decodeAt(bytes, pos, c);
      utf8::appendUtf16(text, c);
    }
  }

  ScriptFile& file_;
  uint8_t key_;
  bool utf8_;
  int32_t& line_;
  bool ended_ = false;
  int32_t bareLineFeedLine_ = 0;
  uint32_t bareLineFeedOffset_ = 0;
};

// Whether a plain script's text is UTF-8: by its byte-order mark (which is skipped),
// else as the command line says, else as its bytes up to the end byte look.
bool ReadsAsUtf8(ScriptFile& file, scriptformat::Encoding encoding) {
  if (file.SkipByteOrderMark()) return true;
  if (encoding != scriptformat::Encoding::kGuess) return encoding == scriptformat::Encoding::kUtf8;
  utf8::Detector detector;
  for (int b; !detector.Failed() && (b = file.Next()) > 0;) detector.Feed(static_cast<uint8_t>(b));
  file.Rewind();
  return detector.IsUtf8();
}

void ReadHeader(Interp& in, ScriptFile& file) {
  char header[scriptformat::kHeaderSize];
  for (char& c : header) {
    int b = file.Next();
    c = static_cast<char>(b < 0 ? 0 : b);
  }
  std::string_view bytes(header, sizeof header);
  if (!scriptformat::hasMagic(bytes))
    throw FatalBox{kIconStop, u"エラー", u"このファイルはQuorel用の暗号化ファイルではありません！"};
  in.keyByte = scriptformat::storedKey(bytes);
}

void AddLabel(Interp& in, const Text& text) {
  size_t first = text.find_first_not_of(u' ');
  if (first == Text::npos || text[first] != u'*') return;
  if (static_cast<int32_t>(in.labels.size()) >= kMaxLabels)
    RaiseScriptError(u"ラベルの数が多すぎます。\r1つのスクリプトファイルで使用できるラベルは " +
                     DecimalText(kMaxLabels) + u"個までです。");
  Text name = text.substr(first);
  in.labelIndex.emplace(name, static_cast<int32_t>(in.labels.size()));
  in.labels.push_back({std::move(name), in.pieceCursor, in.sourceLine});
}

}  // namespace

namespace {

void LoadFrom(Interp& in, ScriptFile& file);

}  // namespace

void LoadScript(Interp& in) {
  std::string host = in.paths.ForReading(in.scriptPath).host;
  if (!in.scriptTexts) {
    ScriptFile file(host);
    return LoadFrom(in, file);
  }
  std::optional<std::string> bytes = in.scriptTexts->Read(host);
  if (!bytes) ThrowFault(kFaultFileNotFound);
  ScriptFile file{std::string_view(*bytes)};
  LoadFrom(in, file);
}

namespace {

void LoadFrom(Interp& in, ScriptFile& file) {
  // The folder as the path was written, not as found on disk.
  Text written = paths::WithSlashes(in.scriptPath);
  size_t slash = written.rfind(u'/');
  in.scriptFolder = slash == Text::npos ? in.appFolder : written.substr(0, slash + 1);
  StoreReserved(in, kSlotForm, ScriptValue::String(in.scriptFolder));

  in.SaveCurrentStatement();
  in.ClearProgram();
  in.pieces.clear();
  in.pieces.emplace_back();  // entry 0 is never used
  in.labels.clear();
  in.labelIndex.clear();
  in.sourceLine = 1;
  in.pieceCursor = 0;
  in.loading = true;

  in.keyByte = 0;
  if (in.enciphered == 1) ReadHeader(in, file);
  in.loadedUtf8 = in.enciphered != 1 && ReadsAsUtf8(file, in.encoding);

  // Room for the pieces of a script of short statements at once: a piece takes at
  // least a byte and most take several.
  in.pieces.reserve(std::min<uint64_t>(file.Length() / 4, kMaxPieces) + 2);
  PieceReader reader(file, in.keyByte, in.loadedUtf8, in.sourceLine);
  Text read;  // grows to the longest piece; each piece then takes its text at its size
  for (;;) {
    Piece piece;
    piece.line = in.sourceLine;
    piece.offset = file.Offset();
    bool isEnd;
    reader.Read(read, piece.lineEnd, isEnd);
    piece.text.assign(read, 0, read.find(u';'));
    if (in.pieceCursor >= kMaxPieces)
      RaiseScriptError(u"スクリプトの記述量が多すぎます。\rスクリプトを分割するか、記述量を減らして下さい。");
    ++in.pieceCursor;
    in.pieces.push_back(std::move(piece));
    AddLabel(in, in.pieces.back().text);
    if (isEnd) break;
  }
  in.bareLineFeedLine = reader.BareLineFeedLine();
  in.bareLineFeedOffset = reader.BareLineFeedOffset();
  in.loading = false;
  in.sourceLine = 1;
  in.pieceCursor = 0;
  CompileScript(in);
}

}  // namespace

}  // namespace quorel
