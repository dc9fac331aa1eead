// Fields of a transcript line: a backslash written "\\", a TAB "\t", a CR "\r", an LF "\n".
#pragma once
#include <string>

namespace transcript {

std::string EscapeField(const std::string& utf8);

}  // namespace transcript
