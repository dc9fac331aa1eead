// Files a script writes are replaced whole, never written over in place: the new
// content goes into a hidden file beside the name, which is flushed to the disk and
// renamed over the name when it is complete. A reader, a kill or a power cut finds
// the old file or the new one, never a mix. Every system call goes through here, so
// that a test can make any one of them fail.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace replacefile {

// The steps a test can make fail (FailAt).
enum class Step { kCreate, kWrite, kSync, kRename, kSyncFolder, kCount };

class Writer {
 public:
  Writer() = default;
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Starts replacing `target`. A symbolic link replaces the file it leads to, which
  // keeps its permission bits; a name that is no regular file (a device) is written
  // directly; a folder, a FIFO or a socket fails (EISDIR, EINVAL). New files left by
  // a run that was killed are cleared. False with `error` set when it cannot start.
  bool Open(const std::string& target, int& error);
  // Appends bytes; they reach the new file when the buffer fills or at Commit. On a
  // failure the new file is removed and `error` set: the old file stays.
  bool Write(const char* bytes, size_t count, int& error);
  // Flushes the new file to the disk and renames it over the name, then flushes the
  // folder. On a failure the new file is removed and the old one stays.
  bool Commit(int& error);
  // Drops the new file: the old file stays as it was.
  void Abandon();

  bool IsOpen() const { return fd_ >= 0; }
  // The file that Commit replaced or wrote: the link's own target for a link.
  const std::string& Target() const { return target_; }
  // The hidden new file being written; empty when the name is written directly.
  const std::string& NewFilePath() const { return temp_; }

  // For the signal handler: writes what was written so far and commits it, with
  // async-signal-safe calls only.
  void CommitFromSignal();
  void AbandonFromSignal();

 private:
  bool OpenDirect(int& error);
  void StartBuffer();
  bool Flush(int& error);
  bool PutAt(const char* bytes, size_t count, off_t at, int& error);
  // Abandons the new file and reports `failure`; always false.
  bool Fail(int failure, int& error);
  void Close();

  int fd_ = -1;
  bool direct_ = false;  // a device, written as it is
  std::string target_, temp_, folder_;
  std::vector<char> buffer_;
  // Bytes of the buffer that hold whole writes, and where the buffer's first byte
  // goes in the file. The signal handler reads both; they change with signals held.
  volatile size_t buffered_ = 0;
  volatile off_t bufferStart_ = 0;
};

// The data file, committed (or a picture being saved, abandoned) when the program is
// ended by SIGTERM, SIGINT or SIGHUP. At most one writer of each kind is enrolled.
void EnrollForSignals(Writer* writer, bool commitOnSignal);
void WithdrawFromSignals(Writer* writer);
// Installs the handlers: the enrolled writers are finished and the program ends with
// 128 + the signal's number. So they are when something else calls exit(). SIGPIPE is
// ignored (a closed transcript pipe reports a failed write instead of killing the
// program).
void InstallSignalHandlers();

// Test seam: the `nth` call (from 1) of a step from now on fails with `error`.
void FailAt(Step step, int nth, int error);
void ClearFailures();

}  // namespace replacefile
