// The one external data file a script reads or writes at a time.
#pragma once
#include <cstdint>
#include <cstdio>

#include "core/interp.h"

namespace quorel {

class DataFile {
 public:
  ~DataFile();
  int16_t state = 0;  // 0 closed, 1 open for reading, 2 open for writing
  std::FILE* file = nullptr;
  // Flushes and closes the file if one is open. False, with errno set, when
  // written data may not have reached the file.
  bool Close();
};

// 0 when no data file is open, else its state.
int16_t DataFileState(const Interp& in);
// Closes the data file; every way the program ends calls it.
void CloseDataFile(Interp& in);

}  // namespace quorel
