/*
 * Escapes one transcript field so that it holds no TAB, CR or LF, and a literal backslash cannot
 * be taken for an escape.
 */
#include "transcript_line.h"

namespace transcript {

std::string EscapeField(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace transcript
