// Help on command words and reserved variables, taken from docs/manual.md when the
// program is built (tools/make_command_help.cpp writes the table).
#pragma once
#include <span>
#include <vector>
#include <string_view>

namespace quorel::lsp {

struct CommandHelp {
  std::string_view word;     // "/repeat"
  std::string_view syntax;   // "/repeat $counter, start, end"
  std::string_view summary;  // the entry's first paragraph
  std::string_view errors;   // its message table, one "`MESSAGE`: MEANING" a line
  std::string_view anchor;   // the section's anchor in the manual: "repeat"
};

struct ReservedHelp {
  std::string_view name;  // "$@stat"
  std::string_view holds;
  std::string_view writtenBy;
};

std::span<const CommandHelp> CommandHelps();
std::span<const ReservedHelp> ReservedHelps();
// The help of a lower-cased command word; nullptr when there is none.
const CommandHelp* FindCommandHelp(std::string_view word);
// The number of arguments the syntax line shows.
int SyntaxArguments(const CommandHelp& help);
// The argument names of the syntax line, in order.
std::vector<std::string_view> SyntaxArgumentNames(const CommandHelp& help);

}  // namespace quorel::lsp
