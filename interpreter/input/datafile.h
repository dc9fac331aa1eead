// The one external data file a script reads or writes at a time.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/interp.h"
#include "replace_file.h"

namespace quorel {

class DataFile {
 public:
  ~DataFile();
  int16_t state = 0;                // 0 closed, 1 open for reading, 2 open for writing
  std::FILE* file = nullptr;        // while reading
  replacefile::Writer writer;       // while writing: the file is replaced at the end
  std::string line;                 // the bytes of the line being written
};

// 0 when no data file is open, else its state.
int16_t DataFileState(const Interp& in);
// Closes the data file: a file written is committed (the old content replaced by the
// new). A failure throws the write's fault, the old file kept.
void CloseDataFile(Interp& in);
// Closes the data file at an end of the program, when no command is left to report a
// failure: a failed commit shows the run-time error box. 1 after a failure, else 0.
int FinishDataFile(Interp& in);

}  // namespace quorel
