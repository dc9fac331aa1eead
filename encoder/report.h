// How the encoder tells its result: a message box, or a printed box line when headless.
#pragma once
#include <cstdio>
#include <string>

namespace encoder {

constexpr int kIconStop = 16;
constexpr int kIconInformation = 64;

struct Box {
  int style;
  std::string title;
  std::string text;  // lines separated by CR
};

// The box as one line "box<TAB>STYLE<TAB>TITLE<TAB>TEXT", fields escaped as in a transcript.
std::string BoxLine(const Box& box);

// Prints the box line on `stream` when headless, else shows a modal message box.
void Report(const Box& box, bool headless, std::FILE* stream);

}  // namespace encoder
