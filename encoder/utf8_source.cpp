#include "utf8_source.h"

#include "cp932.h"
#include "utf8.h"

namespace encoder {

namespace {

// Appends the code page bytes of c; false when the code page has no such character,
// or for DEL, whose byte a script in the code page reads as the first of two.
bool AppendCodePage(std::string& out, char32_t c) {
  if (c > 0xFFFF || c == 0x7F) return false;
  uint8_t code[2];
  int n = cp932::encodeChar(static_cast<char16_t>(c), code);
  out.append(reinterpret_cast<const char*>(code), n);
  return n > 0;
}

std::string CharText(char32_t c) {
  std::u16string text;
  utf8::appendUtf16(text, c);
  return cp932::toUtf8(text);
}

}  // namespace

std::optional<std::string> Utf8ToCodePage932(const std::string& path, std::string& bytes) {
  std::string_view text(bytes);
  if (utf8::startsWithMark(text)) text.remove_prefix(utf8::kByteOrderMark.size());
  std::string out;
  out.reserve(text.size());
  int line = 1;
  for (size_t pos = 0; pos < text.size();) {
    char32_t c;
    pos += utf8::decodeAt(text, pos, c);
    // A line ends at CR, CR LF or a lone LF, as an editor counts lines.
    bool loneLineFeed = c == U'\n' && (pos < 2 || text[pos - 2] != '\r');
    if (c == U'\r' || loneLineFeed) ++line;
    if (loneLineFeed) out.push_back('\r');
    if (!AppendCodePage(out, c)) {
      return path + "の" + std::to_string(line) + "行目の文字「" + CharText(c) +
             "」はコードページ932で表せません。";
    }
  }
  bytes = std::move(out);
  return std::nullopt;
}

}  // namespace encoder
