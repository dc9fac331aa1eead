// /open path, mode: opens the data file for reading (0) or writing (1).
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "core/commands.h"
#include "core/run.h"
#include "input/datafile.h"
#include "input/file_faults.h"
#include "regular_file.h"

namespace quorel {

namespace {

bool IsFolder(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentFolder(const std::string& name) {
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// Only a regular file is read: a folder or a device never ends its data.
std::FILE* OpenForReading(Interp& in, TextView path) {
  std::string name = in.paths.ForReading(path).host;
  int error = 0;
  std::FILE* f = regularfile::OpenStreamForReading(name, error);
  if (f) return f;
  if (error == ENOENT && IsFolder(ParentFolder(name)))
    RaiseScriptError(Text(path) + u"というファイルは存在しません。");
  ThrowFileFault(error, false);
}

// A regular file is written as a new file that replaces it at /close (to the
// script it is emptied now); a character device (such as a null device) is written
// as it is. Anything else could block or is no file.
void OpenForWriting(Interp& in, TextView path, replacefile::Writer& writer) {
  std::optional<std::string> name = in.paths.ForWriting(path);
  if (!name) ThrowFileFault(in.paths.WriteError(), true);
  int error = 0;
  if (!writer.Open(*name, error)) ThrowFileFault(error, true);
  replacefile::EnrollForSignals(&writer, true);
}

void OpenDataFile(Interp& in, Arg arg) {
  int16_t mode = EvalInt16(in, NextArg(in));
  if (mode < 0 || mode > 1) RaiseScriptError(u"読み書きのモードは0か1を指定してください。");
  if (DataFileState(in) > 0)
    RaiseScriptError(u"ファイルはすでに開いています。一度閉じてから/open文を指定してください。");
  SharedText path = EvalText(in, arg);
  if (!in.dataFile) in.dataFile = std::make_unique<DataFile>();
  DataFile& data = *in.dataFile;
  data.state = static_cast<int16_t>(mode + 1);
  if (path.view().find(u'\0') != TextView::npos) ThrowFileFault(EINVAL, mode == 1);
  if (mode == 0) {
    data.file = OpenForReading(in, path);
  } else {
    OpenForWriting(in, path, data.writer);
  }
}

}  // namespace

// Every failure while the command runs, an argument's fault included, ends the
// script with the failure's description.
void CmdOpen(Interp& in, Arg arg, int) {
  try {
    OpenDataFile(in, arg);
  } catch (const RuntimeFault& fault) {
    RaiseScriptError(fault.description);
  }
}

}  // namespace quorel
