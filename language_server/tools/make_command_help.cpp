// Writes the help table of the language server from the manual's command entries:
//   make_command_help MANUAL.md OUT.cpp
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Entry {
  std::string word, syntax, summary, errors, anchor;
};

// A C++ string literal of UTF-8 text.
std::string Literal(const std::string& text) {
  std::string out = "u8\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
    else if (c == '\n') out += "\\n";
    else if (c < 0x20) continue;
    else out += static_cast<char>(c);
  }
  // A literal of u8 characters read as plain chars.
  return "std::string_view(reinterpret_cast<const char*>(" + out + "\"))";
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The cells of a table row "| a | b |".
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  bool code = false;
  for (size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '`') code = !code;
    if (row[i] == '|' && !code) {
      size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
      cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_command_help MANUAL.md OUT.cpp\n";
    return 2;
  }
  std::ifstream manual(argv[1]);
  if (!manual) {
    std::cerr << "make_command_help: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<Entry> entries;
  std::vector<std::vector<std::string>> reserved;
  std::string line, section;
  enum { kNone, kSyntax, kSummary, kBody } state = kNone;
  bool fenced = false;
  while (std::getline(manual, line)) {
    if (StartsWith(line, "```")) fenced = !fenced;
    if (fenced) continue;
    if (StartsWith(line, "#")) {
      section = line;
      state = kNone;
      if (StartsWith(line, "### /")) {
        entries.push_back({line.substr(4), "", "", "", line.substr(5)});
        state = kSyntax;
      }
      continue;
    }
    if (section == "## The reserved variables" && StartsWith(line, "| `$@")) {
      std::vector<std::string> cells = Cells(line);
      if (cells.size() >= 3) reserved.push_back({cells[0].substr(1, cells[0].size() - 2), cells[1], cells[2]});
      continue;
    }
    if (state == kNone) continue;
    Entry& e = entries.back();
    if (state == kSyntax) {
      if (StartsWith(line, "`/")) {
        e.syntax = line.substr(1, line.find('`', 1) - 1);
        state = kSummary;
      }
    } else if (state == kSummary) {
      if (line.empty() && !e.summary.empty()) state = kBody;
      else if (!line.empty()) e.summary += (e.summary.empty() ? "" : " ") + line;
    } else if (StartsWith(line, "| `")) {
      std::vector<std::string> cells = Cells(line);
      if (cells.size() >= 2) e.errors += cells[0] + ": " + cells[1] + "\n";
    }
  }
  std::ofstream out(argv[2]);
  out << "// Written by make_command_help from docs/manual.md; do not edit.\n"
         "#include \"command_help.h\"\n\nnamespace quorel::lsp {\n\nnamespace {\n\n"
         "const CommandHelp kCommands[] = {\n";
  for (const Entry& e : entries)
    out << "    {" << Literal(e.word) << ",\n     " << Literal(e.syntax) << ",\n     " << Literal(e.summary)
        << ",\n     " << Literal(e.errors) << ",\n     " << Literal(e.anchor) << "},\n";
  out << "};\n\nconst ReservedHelp kReserved[] = {\n";
  for (const auto& r : reserved)
    out << "    {" << Literal(r[0]) << ", " << Literal(r[1]) << ", " << Literal(r[2]) << "},\n";
  out << "};\n\n}  // namespace\n\n"
         "std::span<const CommandHelp> CommandHelps() { return kCommands; }\n"
         "std::span<const ReservedHelp> ReservedHelps() { return kReserved; }\n\n"
         "}  // namespace quorel::lsp\n";
  return out ? 0 : 1;
}
