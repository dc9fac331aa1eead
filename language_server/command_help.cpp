/*
 * Finds command help by linear search. Takes argument names from the syntax line: the text after
 * its first blank, split at commas and trimmed of blanks.
 */
#include "command_help.h"

namespace quorel::lsp {

const CommandHelp* FindCommandHelp(std::string_view word) {
  for (const CommandHelp& help : CommandHelps())
    if (help.word == word) return &help;
  return nullptr;
}

std::vector<std::string_view> SyntaxArgumentNames(const CommandHelp& help) {
  std::vector<std::string_view> names;
  std::string_view s = help.syntax;
  size_t blank = s.find(' ');
  // A syntax with no blank, only the command word, has no arguments.
  if (blank == std::string_view::npos) return names;
  s.remove_prefix(blank + 1);
  while (!s.empty()) {
    size_t comma = s.find(',');
    std::string_view name = s.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // "/repeat $counter, start, end" gives $counter, start and end.
    names.push_back(name);
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return names;
}

int SyntaxArguments(const CommandHelp& help) { return static_cast<int>(SyntaxArgumentNames(help).size()); }

}  // namespace quorel::lsp
