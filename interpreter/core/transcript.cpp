#include "core/transcript.h"

#include "utf8.h"

namespace quorel {

Transcript::~Transcript() {
  if (file_) std::fclose(file_);
}

bool Transcript::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

namespace {

// Appends a field as UTF-8 with its backslashes, tabs and line breaks escaped, in one
// pass: the four characters escaped are ASCII, and no byte of a longer UTF-8 sequence
// is one of them.
void AppendEscaped(std::string& line, const Text& field) {
  for (size_t i = 0; i < field.size();) {
    char32_t c = utf8::nextUtf16(field, i);
    switch (c) {
      case u'\\': line += "\\\\"; break;
      case u'\t': line += "\\t"; break;
      case u'\r': line += "\\r"; break;
      case u'\n': line += "\\n"; break;
      default: utf8::appendUtf8(line, utf8::isSurrogate(c) ? 0xFFFD : c);
    }
  }
}

}  // namespace

std::string Transcript::Escape(const Text& field) {
  std::string out;
  AppendEscaped(out, field);
  return out;
}

void Transcript::Write(const char* kind, std::initializer_list<Text> fields) {
  if (!file_) return;
  line_.assign(kind);
  for (const Text& f : fields) {
    line_ += '\t';
    AppendEscaped(line_, f);
  }
  line_.push_back('\n');
  std::fwrite(line_.data(), 1, line_.size(), file_);
  std::fflush(file_);
}

}  // namespace quorel
