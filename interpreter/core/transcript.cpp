#include "core/transcript.h"

#include "cp932.h"
#include "transcript_line.h"

namespace quorel {

Transcript::~Transcript() {
  if (file_) std::fclose(file_);
}

bool Transcript::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

std::string Transcript::Escape(const Text& field) {
  return transcript::EscapeField(cp932::toUtf8(field));
}

void Transcript::Write(const char* kind, std::initializer_list<Text> fields) {
  if (!file_) return;
  std::string line = kind;
  for (const Text& f : fields) line += "\t" + Escape(f);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace quorel
