// The --trace log: one line per executed statement, "FILE:LINE: STATEMENT", and
// below it, indented, each variable the statement stored with its new value.
#pragma once
#include <cstdio>
#include <string>

#include "core/interp.h"

namespace quorel {

class Trace : public StoreWatcher {
 public:
  Trace() = default;
  ~Trace() override;
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool Open(const std::string& path);
  void WriteStatement(const Interp& in);  // the current statement
  void Stored(const Text& variable, const ScriptValue& value) override;

 private:
  void WriteLine();  // line_
  std::FILE* file_ = nullptr;
  Text line_;  // the line being made, its room kept from line to line
};

// The main loop's hook, called only while tracing: commands and assignments are traced.
void TraceStatement(Interp& in, const Statement& st);

}  // namespace quorel
