/*
 * Maps between byte offsets in script text and the editor's line and UTF-16 character positions,
 * for text in UTF-8 or code page 932. LineIndex records each line's start once. At, Advance, Units
 * and Offset then walk forward with UnitBytes, which takes two bytes for a code page 932 lead
 * byte. It counts two units for a UTF-8 character above U+FFFF. ApplyChange edits UTF-8 text by an
 * editor range. PathOfUri and UriOfPath convert between file URIs and host paths with percent
 * escapes.
 */
#include "documents.h"

#include <algorithm>

#include "cp932.h"
#include "utf8.h"

namespace quorel::lsp {

namespace {

// The bytes of the unit at `at` and its UTF-16 length.
size_t UnitBytes(std::string_view text, size_t at, bool cp932, int& units) {
  uint8_t b = static_cast<uint8_t>(text[at]);
  units = 1;
  // A lead byte that is the text's last byte counts as one byte.
  if (cp932) return cp932::isLeadByte(b) && at + 1 < text.size() ? 2 : 1;
  char32_t c;
  size_t used = utf8::decodeAt(text, at, c);
  if (c > 0xFFFF) units = 2;
  return used;
}

}  // namespace

LineIndex::LineIndex(std::string_view text, bool cp932) : text_(text), cp932_(cp932) {
  starts_.push_back(0);
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    if (cp932 && cp932::isLeadByte(b)) {
      // Skipping the trail byte keeps a trail byte equal to CR or LF from splitting the line.
      ++i;  // a trail byte is never a line end
      continue;
    }
    // CR LF ends one line, as does a lone CR or LF: "a\r\nb" gives starts 0 and 3.
    if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (b == '\r' || b == '\n') starts_.push_back(i + 1);
  }
}

size_t LineIndex::LineEnd(size_t line) const {
  if (line + 1 >= starts_.size()) return text_.size();  // the last line has no line end
  size_t end = starts_[line + 1] - 1;
  // Backs over the CR of a CR LF pair, so the line excludes both bytes.
  if (text_[end] == '\n' && end > starts_[line] && text_[end - 1] == '\r') --end;
  return end;
}

std::string_view LineIndex::Line(int32_t line) const {
  if (line < 0 || line >= Lines()) return {};
  return text_.substr(starts_[line], LineEnd(line) - starts_[line]);
}

Position LineIndex::At(size_t offset) const {
  offset = std::min(offset, text_.size());
  // The last start at or before the offset gives the line.
  size_t line = std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin() - 1;
  Position p{static_cast<int32_t>(line), 0};
  for (size_t i = starts_[line]; i < offset;) {
    int units;
    i += UnitBytes(text_, i, cp932_, units);
    p.character += units;
  }
  return p;
}

size_t LineIndex::Advance(size_t offset, int32_t units) const {
  while (units > 0 && offset < text_.size()) {
    int n;
    // A two-unit character is taken whole, even when only one unit remains.
    offset += UnitBytes(text_, offset, cp932_, n);
    units -= n;
  }
  return std::min(offset, text_.size());
}

int32_t LineIndex::Units(size_t from, size_t to) const {
  int32_t units = 0;
  for (to = std::min(to, text_.size()); from < to;) {
    int n;
    from += UnitBytes(text_, from, cp932_, n);
    units += n;
  }
  return units;
}

size_t LineIndex::Offset(Position p) const {
  if (p.line < 0) return 0;
  if (p.line >= Lines()) return text_.size();
  size_t end = LineEnd(p.line);
  size_t i = starts_[p.line];
  for (int32_t units = 0; i < end && units < p.character;) {
    int n;
    size_t bytes = UnitBytes(text_, i, cp932_, n);
    if (units + n > p.character) break;  // inside a surrogate pair: before it
    i += bytes;
    units += n;
  }
  return std::min(i, end);
}

void ApplyChange(std::string& text, Range range, std::string_view replacement) {
  // Editor text is always UTF-8 here, so the index is built without code page 932.
  LineIndex index(text, false);
  size_t from = index.Offset(range.start), to = index.Offset(range.end);
  // A reversed range is swapped rather than refused.
  if (to < from) std::swap(from, to);
  text.replace(from, to - from, replacement);
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.substr(0, kScheme.size()) != kScheme) return std::string(uri);
  uri.remove_prefix(kScheme.size());
  uri = uri.substr(std::min(uri.find('/'), uri.size()));  // past an authority
  std::string path;
  for (size_t i = 0; i < uri.size(); ++i) {
    int hi, lo;
    // A "%" without two hex digits after it is copied literally.
    if (uri[i] == '%' && i + 2 < uri.size() && (hi = HexDigit(uri[i + 1])) >= 0 && (lo = HexDigit(uri[i + 2])) >= 0) {
      path.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      path.push_back(uri[i]);
    }
  }
  return path;
}

std::string UriOfPath(std::string_view path) {
  // A path that does not start with "/" is returned as it is, not as a URI.
  if (path.empty() || path[0] != '/') return std::string(path);
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (char c : path) {
    unsigned char b = static_cast<unsigned char>(c);
    // Letters, digits and "/-._~" stay; every other byte is escaped, so a blank becomes %20.
    bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                 std::string_view("/-._~").find(c) != std::string_view::npos;
    if (plain) {
      uri.push_back(c);
    } else {
      uri.push_back('%');
      uri.push_back(kHex[b >> 4]);
      uri.push_back(kHex[b & 15]);
    }
  }
  return uri;
}

}  // namespace quorel::lsp
