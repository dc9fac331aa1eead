#include "answers.h"

#include <fstream>

#include "cp932.h"

namespace quorel {

bool Answers::Load(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(cp932::fromUtf8(line));
  }
  return true;
}

std::optional<Text> Answers::Next() {
  if (lines_.empty()) return std::nullopt;
  Text answer = std::move(lines_.front());
  lines_.pop_front();
  return answer;
}

}  // namespace quorel
