#include "input/datafile.h"

#include <cerrno>

namespace quorel {

DataFile::~DataFile() { Close(); }

bool DataFile::Close() {
  int error = 0;
  if (file) {
    if (std::fflush(file) != 0) error = errno;
    if (std::fclose(file) != 0 && error == 0) error = errno;
  }
  file = nullptr;
  state = 0;
  errno = error;
  return error == 0;
}

int16_t DataFileState(const Interp& in) { return in.dataFile ? in.dataFile->state : 0; }

void CloseDataFile(Interp& in) {
  if (in.dataFile) in.dataFile->Close();
}

}  // namespace quorel
