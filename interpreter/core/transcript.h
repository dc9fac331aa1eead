// The --transcript log: one line per observable event, fields split by TAB.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>

#include "language/value.h"

namespace quorel {

class Transcript {
 public:
  Transcript() = default;
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  bool Open(const std::string& path);
  // Writes to a stream already open (such as one in memory), closed with the transcript.
  void Attach(std::FILE* stream) { file_ = stream; }
  bool IsOpen() const { return file_ != nullptr; }
  // Writes one line: the kind, then each field escaped; flushed at once.
  void Write(const char* kind, std::initializer_list<Text> fields);

  static std::string Escape(const Text& field);

 private:
  std::FILE* file_ = nullptr;
  std::string line_;  // the line being written, its room kept for the next
};

}  // namespace quorel
