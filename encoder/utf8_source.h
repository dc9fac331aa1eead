// A plain script saved as UTF-8 with a byte-order mark, turned into code page 932.
#pragma once
#include <optional>
#include <string>

namespace encoder {

// Replaces `bytes` (UTF-8, starting with the mark) by the same text in code page 932
// without the mark. Returns the failure naming the line of the first character the
// code page cannot hold (a byte that is no UTF-8 counts as such), or nothing.
std::optional<std::string> Utf8ToCodePage932(const std::string& path, std::string& bytes);

}  // namespace encoder
