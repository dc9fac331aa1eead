/*
 * Replays scripted answers to modal prompts. Load reads every line of a file into a queue,
 * converting each from UTF-8 with cp932::fromUtf8. Each prompt method takes at most one line from
 * the front through Next.
 */
#include "answers.h"

#include <fstream>

#include "core/host.h"
#include "cp932.h"

namespace quorel {

bool Answers::Load(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string line;
  while (std::getline(file, line)) {
    // A trailing carriage return is dropped, so a file with CRLF line ends gives the same answers.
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

namespace {

bool StartsWith(const Text& text, const char16_t* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

int Answers::BoxButton(bool yesNo, bool answerable) {
  int first = yesNo ? kAnswerYes : kAnswerOk;
  if (!answerable) return first;
  std::optional<Text> answer = Next();
  if (!answer) return first;
  // yes and no must match exactly; ok on a yes-no box, or any other line, is still consumed and
  // gives the first button.
  if (yesNo && *answer == u"no") return kAnswerNo;
  if (yesNo && *answer == u"yes") return kAnswerYes;
  return first;
}

std::optional<Text> Answers::InputText(const Text& initial) {
  std::optional<Text> answer = Next();
  if (!answer || *answer == u"cancel") return std::nullopt;
  // substr(5) drops the five characters of "text:", so "text:" alone gives an empty text.
  if (StartsWith(*answer, u"text:")) return answer->substr(5);
  return initial;
}

Text Answers::FilePath() {
  std::optional<Text> answer = Next();
  if (answer && StartsWith(*answer, u"file:")) return answer->substr(5);
  return Text();
}

}  // namespace quorel
