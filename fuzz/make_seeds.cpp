// make_seeds SOURCE_ROOT OUT: the first inputs of every fuzz target, made from
// the script fixtures and the examples. Writes OUT/script (plain scripts),
// OUT/enciphered (the same enciphered), OUT/expression (one statement a file,
// its kind byte first), OUT/text (data files and script text, a mode byte
// first) and OUT/picture (picture files).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cp932.h"
#include "scriptformat.h"
#include "seed_kinds.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int written = 0;

void Write(const fs::path& folder, const std::string& bytes, const char* extension = "") {
  fs::create_directories(folder);
  std::ofstream(folder / (std::to_string(++written) + extension), std::ios::binary) << bytes;
}

bool IsUtf8(const std::string& s) {
  return cp932::toUtf8(cp932::fromUtf8(s)) == s;
}

// A fixture is UTF-8 with LF line ends; the examples are script bytes already.
std::string ScriptBytes(const std::string& file) {
  if (file.find('\r') != std::string::npos || !IsUtf8(file)) return file;
  std::string bytes = cp932::encode(cp932::fromUtf8(file));
  std::string out;
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Each assignment, condition and argument of the script, for the expression target.
void WriteStatements(const fs::path& out, const std::string& script) {
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("$", 0) == 0) Write(out, char(fuzzseed::kAssignment) + line);
    if (line.rfind("/if ", 0) == 0) {
      std::string condition = line.substr(4, line.find('{') - 4);
      Write(out, char(fuzzseed::kCondition) + condition);
    }
    size_t eq = line.find('=');
    if (line.rfind("$", 0) == 0 && eq != std::string::npos)
      Write(out, char(fuzzseed::kExpression) + line.substr(eq + 1));
    size_t blank = line.find(' ');
    if (line.rfind("/", 0) == 0 && blank != std::string::npos)
      Write(out, char(fuzzseed::kExpression) + line.substr(blank + 1, line.find(',') - blank - 1));
  }
}

void AddScript(const fs::path& out, const std::string& file) {
  std::string plain = ScriptBytes(file);
  Write(out / "script", plain, ".qrs");
  uint8_t key = static_cast<uint8_t>(scriptformat::kFirstKey + written % scriptformat::kKeyCount);
  Write(out / "enciphered", scriptformat::encipher(plain, key), ".qrx");
  WriteStatements(out / "expression", plain);
  for (char mode : fuzzseed::kTextModes) Write(out / "text", mode + plain);
}

bool IsPicture(const fs::path& p) {
  std::string e = p.extension().string();
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e == ".bmp" || e == ".gif" || e == ".jpg" || e == ".jpeg" || e == ".png" || e == ".ico";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_seeds SOURCE_ROOT OUT\n";
    return 2;
  }
  fs::path root = argv[1], out = argv[2];
  for (const char* folder : {"tests/scripts", "examples"}) {
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
      if (!e.is_regular_file()) continue;
      const fs::path& p = e.path();
      std::string ext = p.extension().string();
      if (ext == ".qrs") AddScript(out, ReadFile(p));
      if (ext == ".txt") Write(out / "text", char(fuzzseed::kDataFile) + ReadFile(p));
      if (IsPicture(p)) Write(out / "picture", ReadFile(p));
    }
  }
  std::cout << "make_seeds: " << written << " seeds in " << out.string() << "\n";
  return 0;
}
