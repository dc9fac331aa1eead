// The command line of quorel.
#pragma once
#include <string>

#include "scriptformat.h"

namespace quorel {

struct Options {
  bool headless = false;
  std::string answers;
  std::string transcript;
  std::string saveDir;
  std::string script;
  bool check = false;
  std::string trace;
  int zoom = 0;  // 0: chosen from the screen
  bool fullScreen = false;
  scriptformat::Encoding encoding = scriptformat::Encoding::kGuess;
};

// Reads the options; returns -1 when they are good, else the exit status to end with
// (after printing the usage, the version or what was wrong).
int ParseOptions(int argc, char** argv, Options& options);

class Answers;
class Transcript;
class Trace;
// Opens the answers, transcript and trace files the options name; returns -1 when
// they are open, else the exit status to end with (after saying which failed).
int OpenRunFiles(const Options& options, Answers& answers, Transcript& transcript, Trace& trace);

}  // namespace quorel
