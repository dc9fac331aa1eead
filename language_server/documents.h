// Open documents and the protocol's positions: lines end at LF, CR LF or CR, and a
// column counts UTF-16 code units.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorel::lsp {

struct Position {
  int32_t line = 0;
  int32_t character = 0;
};

struct Range {
  Position start, end;
};

// Line starts of a text, and conversions between byte offsets and positions. The
// text is UTF-8, or code page 932 (a lead byte and its trail are one unit).
class LineIndex {
 public:
  LineIndex() = default;
  LineIndex(std::string_view text, bool cp932);
  // The position of a byte offset (clamped to the text).
  Position At(size_t offset) const;
  // The byte offset of a position: a character past the end of its line is the line's
  // end, a line past the last is the end of the text.
  size_t Offset(Position p) const;
  // The offset `units` UTF-16 units after an offset.
  size_t Advance(size_t offset, int32_t units) const;
  // The UTF-16 units between two offsets.
  int32_t Units(size_t from, size_t to) const;
  int32_t Lines() const { return static_cast<int32_t>(starts_.size()); }
  // The bytes of a line without its line end.
  std::string_view Line(int32_t line) const;

 private:
  size_t LineEnd(size_t line) const;  // the offset of the line's line end
  std::string_view text_;
  bool cp932_ = false;
  std::vector<size_t> starts_;
};

struct Document {
  std::string uri;
  std::string path;  // the URI's path, for file:// URIs; else the URI itself
  std::string text;  // UTF-8
  int64_t version = 0;
};

// Replaces a range of the text (UTF-16 positions) with new text.
void ApplyChange(std::string& text, Range range, std::string_view replacement);

// "file:///a/b%20c.qrs" -> "/a/b c.qrs"; other URIs are kept as they are.
std::string PathOfUri(std::string_view uri);
std::string UriOfPath(std::string_view path);

}  // namespace quorel::lsp
