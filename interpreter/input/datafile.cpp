/*
 * Manages the data file's life. DataFileState reports the mode, CloseDataFile ends a read or
 * commits a write, and FinishDataFile runs that close at the end of the program, turning a fault
 * into a report and a status.
 */
#include "input/datafile.h"

#include "core/diagnostics.h"
#include "core/host.h"
#include "core/run.h"
#include "input/file_faults.h"

namespace quorel {

DataFile::~DataFile() {
  if (file) std::fclose(file);
}

int16_t DataFileState(const Interp& in) { return in.dataFile ? in.dataFile->state : 0; }

void CloseDataFile(Interp& in) {
  if (!in.dataFile || in.dataFile->state == 0) return;
  DataFile& data = *in.dataFile;
  // The state is cleared before the commit, so after a failed commit the file counts as closed and
  // a later close returns at once.
  data.state = 0;
  if (data.file) {
    std::fclose(data.file);
    data.file = nullptr;
  }
  if (!data.writer.IsOpen()) return;
  int error = 0;
  if (!data.writer.Commit(error)) ThrowFileFault(error, true);
  in.paths.Created(data.writer.Target());
  if (in.host) in.host->FileCommitted(data.writer.Target());
}

int FinishDataFile(Interp& in) {
  try {
    CloseDataFile(in);
    return 0;
  } catch (const RuntimeFault& f) {
    in.host->WriteErrorLine(FaultLine(in, f));
    ShowBox(in, kIconExclamation, RuntimeErrorTitle(f), RuntimeErrorText(in, f));
    return 1;
  }
}

}  // namespace quorel
