// A plain script saved as UTF-8, turned into code page 932 with CR LF line ends.
#pragma once
#include <optional>
#include <string>

namespace encoder {

// Replaces `bytes` (UTF-8, with or without the mark) by the same text in code page 932
// without the mark, every lone LF made CR LF (as quorel ends UTF-8 lines). Returns the failure naming the line of the first character the
// code page cannot hold (a byte that is no UTF-8 counts as such), or nothing.
std::optional<std::string> Utf8ToCodePage932(const std::string& path, std::string& bytes);

}  // namespace encoder
