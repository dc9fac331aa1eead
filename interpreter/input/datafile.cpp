#include "input/datafile.h"

namespace quorel {

DataFile::~DataFile() { Close(); }

void DataFile::Close() {
  if (file) std::fclose(file);
  file = nullptr;
  state = 0;
}

void CloseDataFile(Interp& in) {
  if (in.dataFile) in.dataFile->Close();
}

}  // namespace quorel
